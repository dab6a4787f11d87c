// The routes on the wiring sheet: each with its key and its parts, and the
// bit each part switches, so that a route can be checked at the boards.
#pragma once

#include <QStringList>

#include "layout_records.h"

namespace stellpult {

// One line per route, in file order; empty without routes.
QStringList RouteLines(const Layout& layout);

}  // namespace stellpult

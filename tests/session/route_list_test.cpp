// The routes as another face (a throttle app's server) lists and sets them.
#include <gtest/gtest.h>

#include "route_list.h"
#include "test_support.h"

namespace stellpult::testing {
namespace {

TEST(RouteList, ListsTheUsableRoutesByTheirIndexAndSetsThemThroughTheSession) {
    ScratchDirectory directory;
    directory.Write("anlage.txt",
                    "bytes 1\nweiche 1 2 5 5 9 5 9 7 a\n"
                    "fahrstrasse x 1 1 w2=1 'kaputt\n"
                    "fahrstrasse g 1 3 w1=2 'Einfahrt\n");
    RecordingLines lines;
    PanelSession session(lines, directory.path());
    session.Run([](Panel& p) { p.ChooseLayoutFile("anlage.txt"); });

    const std::vector<RouteEntry> routes = ListRoutes(session.state());
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].index, 1);
    EXPECT_EQ(routes[0].key, U'g');
    EXPECT_EQ(routes[0].name, "Einfahrt");
    EXPECT_EQ(routes[0].status, RouteStatus::Dark);

    // Refused while another operation is under way, as a phone's action is.
    bool refused = false;
    session.Run([&](Panel&) { refused = !SetRouteRemotely(session, 1); });
    EXPECT_TRUE(refused);
    EXPECT_TRUE(SetRouteRemotely(session, 1));
    EXPECT_EQ(ListRoutes(session.state())[0].status, RouteStatus::Running);
}

}  // namespace
}  // namespace stellpult::testing

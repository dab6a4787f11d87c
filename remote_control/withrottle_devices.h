// The devices (an app's "HU" id, with its name) the user allowed to drive,
// remembered per user; and those allowed for this run only, from the
// command line. A device not in either may watch but not act.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <set>

namespace stellpult {

class WiThrottleDevices : public QObject {
    Q_OBJECT
public:
    // `stored`: read and write the user's settings; tests keep them in memory.
    explicit WiThrottleDevices(bool stored = true, QObject* parent = nullptr);

    bool IsAllowed(const QString& id) const;
    // Remembered from now on (the name for the list on the "Config" page).
    void Allow(const QString& id, const QString& name);
    void Remove(const QString& id);
    void AllowForThisRun(const QString& id);
    // Stored ones: id to name.
    const std::map<QString, QString>& remembered() const { return remembered_; }

signals:
    void Changed();

private:
    void Store() const;

    bool stored_;
    std::map<QString, QString> remembered_;
    std::set<QString> thisRun_;
};

}  // namespace stellpult

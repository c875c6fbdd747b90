#pragma once
// Bus names that stand for creator codes: owning ours, finding the process behind a
// code, and the bus names through which a process can be reached.

#include "platform/dbus/SessionBus.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QList>
#include <QStringList>
#include <optional>

namespace appleevent {

// Owns the name of a creator code; false without a bus or when another program has it.
bool registerSignature(quint32 signature, const QDBusConnection& connection = dbus::sessionBus());
void unregisterSignature(quint32 signature, const QDBusConnection& connection = dbus::sessionBus());

// The process id of the owner of a creator code's name; 0 when nobody owns it.
uint signatureOwnerPid(quint32 signature, const QDBusConnection& connection = dbus::sessionBus());
// The creator codes whose names a process owns, in ascending order.
QList<quint32> signaturesOfPid(uint pid, const QDBusConnection& connection = dbus::sessionBus());
// The bus names through which a process can be reached: its creator-code names first,
// then the unique names of its connections.
QStringList busNamesOfPid(uint pid, const QDBusConnection& connection = dbus::sessionBus());

// The owner of a creator code's name as signatureOwnerPid() answers it, asked of the bus
// once and again only after the bus told of a change of its owner: for code that asks
// often and must not wait for the bus each time (an insertion on its way to its keys).
// Main thread (the bus's notices arrive through its event loop).
class SignatureOwnerWatch : public QObject {
public:
    explicit SignatureOwnerWatch(quint32 signature, const QDBusConnection& connection = dbus::sessionBus(),
                                 QObject* parent = nullptr);
    uint ownerPid();

private:
    quint32 signature_;
    QDBusConnection connection_;
    QDBusServiceWatcher watcher_;
    std::optional<uint> pid_;
};

} // namespace appleevent

// The server's calls into the client, by name. A name missing from the table
// is not offered: the connection reports it as an asynchronous error, which
// ends in onFault, and stays open.
#include "session/FMSEndpoint.h"

#include <QHash>
#include <functional>

using namespace session;

namespace {

using Args = QList<amf::Value>;
using Call = std::function<amf::Value(FMSEndpoint &, const Args &)>;

// Lets a handler read a position the server may have left out. With one argument sent, arg(a, 1,
// false) gives false and arg(a, 1) gives a default value. An argument sent as undefined counts as
// left out; any other value is passed on as it came.
amf::Value arg(const Args &a, int i, const amf::Value &fallback = amf::Value())
{
    // The size test must come first, because at(i) requires a valid index. Only the upper bound is
    // tested, so i must not be negative.
    return i < a.size() && !a.at(i).isUndefined() ? a.at(i) : fallback;
}

// Wraps an operation that answers nothing.
template <typename F>
Call none(F f)
{
    // f is captured by copy, since the returned function is stored in the static table and
    // outlives this call. The default value returned is what invoke hands out as the answer of
    // such an operation.
    return [f](FMSEndpoint &e, const Args &a) {
        f(e, a);
        return amf::Value();
    };
}

// The one place where a server call is made available: callIndex and serverCallNames are both
// derived from it, so a new entry here reaches lookup and listing together. It is a list and not a
// hash because serverCallNames keeps its order.
const QList<std::pair<QString, Call>> &callTable()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    // The entries hold no endpoint; each gets one as a parameter, which lets all endpoints share
    // the table.
    static const QList<std::pair<QString, Call>> table{
        // declared in FMSInterface, in its order
        {"receiveInitMeetVars", none([](FMSEndpoint &e, const Args &a) {
             // The server may send fewer than ten values. With nine sent, the tenth arrives as the
             // fallback string, while a gap among the first nine arrives as a default value.
             e.receiveInitMeetVars(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6),
                                   arg(a, 7), arg(a, 8), arg(a, 9, QStringLiteral("")));
         })},
        {"receiveRecordingDelay", none([](FMSEndpoint &e, const Args &a) { e.receiveRecordingDelay(arg(a, 0)); })},
        {"receiveMeetingInfo", none([](FMSEndpoint &e, const Args &a) { e.receiveMeetingInfo(arg(a, 0)); })},
        {"receiveUserList", none([](FMSEndpoint &e, const Args &a) { e.receiveUserList(arg(a, 0)); })},
        {"acceptUser", none([](FMSEndpoint &e, const Args &a) { e.acceptUser(arg(a, 0)); })},
        {"waitForHost", none([](FMSEndpoint &e, const Args &) { e.waitForHost(); })},
        {"hostApproval", none([](FMSEndpoint &e, const Args &a) { e.hostApproval(arg(a, 0), arg(a, 1)); })},
        {"changeDuplicateUserName", none([](FMSEndpoint &e, const Args &a) { e.changeDuplicateUserName(arg(a, 0)); })},
        {"enterMeetingPassword", none([](FMSEndpoint &e, const Args &a) { e.enterMeetingPassword(arg(a, 0)); })},
        {"receiveUpdateMeetingState", none([](FMSEndpoint &e, const Args &a) { e.receiveUpdateMeetingState(arg(a, 0)); })},
        {"updateMessages", none([](FMSEndpoint &e, const Args &a) { 
             // A server that names the sender adds its id as a third argument.
             if (a.size() > 2)
                 e.updateMessages(arg(a, 0), arg(a, 1), arg(a, 2));
             else
                 e.updateMessages(arg(a, 0), arg(a, 1));
         })},
        {"clearChatHistory", none([](FMSEndpoint &e, const Args &) { e.clearChatHistory(); })},
        {"clearAlertHistory", none([](FMSEndpoint &e, const Args &) { e.clearAlertHistory(); })},
        {"bulkSingleUpdate", none([](FMSEndpoint &e, const Args &a) { e.bulkSingleUpdate(arg(a, 0)); })},
        {"singleUpdate", none([](FMSEndpoint &e, const Args &a) { e.singleUpdate(arg(a, 0)); })},
        {"receiveUpdateUser", none([](FMSEndpoint &e, const Args &a) { e.receiveUpdateUser(arg(a, 0), arg(a, 1)); })},
        {"deleteUser", none([](FMSEndpoint &e, const Args &a) { e.deleteUser(arg(a, 0), arg(a, 1, false)); })},
        {"receiveServerMessage", none([](FMSEndpoint &e, const Args &a) { e.receiveServerMessage(arg(a, 0), arg(a, 1)); })},
        {"setKickBool", none([](FMSEndpoint &e, const Args &a) { e.setKickBool(arg(a, 0)); })},
        {"receiveRecordingStatus", none([](FMSEndpoint &e, const Args &a) { e.receiveRecordingStatus(arg(a, 0)); })},
        {"onMetaData", none([](FMSEndpoint &e, const Args &a) { e.onMetaData(arg(a, 0)); })},
        {"close", none([](FMSEndpoint &e, const Args &) { e.close(); })},
        {"receiveCompShare", none([](FMSEndpoint &e, const Args &a) { e.receiveCompShare(arg(a, 0), arg(a, 1)); })},
        {"sendAudioVolume", none([](FMSEndpoint &e, const Args &a) { e.sendAudioVolume(arg(a, 0)); })},
        {"receiveAudioVolume", none([](FMSEndpoint &e, const Args &a) { e.receiveAudioVolume(arg(a, 0)); })},
        {"forceVTLStop", none([](FMSEndpoint &e, const Args &a) { e.forceVTLStop(arg(a, 0)); })},
        {"forceVTLPause", none([](FMSEndpoint &e, const Args &a) { e.forceVTLPause(arg(a, 0)); })},
        {"addLine", none([](FMSEndpoint &e, const Args &a) { e.addLine(arg(a, 0)); })},
        {"rmvLine", none([](FMSEndpoint &e, const Args &) { e.rmvLine(); })},
        {"receiveRawSteno", none([](FMSEndpoint &e, const Args &a) { e.receiveRawSteno(arg(a, 0)); })},
        {"receiveB64Steno", none([](FMSEndpoint &e, const Args &a) { e.receiveB64Steno(arg(a, 0)); })},
        // answered without being declared in FMSInterface
        {"onBWCheck", [](FMSEndpoint &e, const Args &a) { return e.onBWCheck(a); }},
        {"onBWDone", none([](FMSEndpoint &e, const Args &a) { e.onBWDone(a); })},
        {"updateSteno", none([](FMSEndpoint &e, const Args &a) { e.updateSteno(arg(a, 0)); })},
        {"updateStenoChar", none([](FMSEndpoint &e, const Args &a) { e.updateStenoChar(arg(a, 0)); })},
        {"clearAllSteno", none([](FMSEndpoint &e, const Args &) { e.clearAllSteno(); })},
        {"globReplace", none([](FMSEndpoint &e, const Args &a) { e.globReplace(arg(a, 0), arg(a, 1)); })},
        {"bulkReplace", none([](FMSEndpoint &e, const Args &a) { e.bulkReplace(arg(a, 0), arg(a, 1), arg(a, 2)); })},
        {"receiveVTL3EarlyWarning", none([](FMSEndpoint &e, const Args &a) { e.receiveVTL3EarlyWarning(arg(a, 0)); })},
        {"receiveMobileHostLoginResult", none([](FMSEndpoint &e, const Args &a) { e.receiveMobileHostLoginResult(arg(a, 0)); })},
        {"receiveLegStatus", none([](FMSEndpoint &e, const Args &a) { e.receiveLegStatus(arg(a, 0)); })},
        {"playFMGStream", none([](FMSEndpoint &e, const Args &a) { e.playFMGStream(arg(a, 0, QStringLiteral(""))); })},
        {"receiveAllUsers", none([](FMSEndpoint &e, const Args &a) { e.receiveAllUsers(arg(a, 0)); })},
        {"beginTechHelpSession", none([](FMSEndpoint &e, const Args &a) { e.beginTechHelpSession(arg(a, 0)); })},
    };
    return table;
}

// Gives invoke and offers a lookup by name without walking the list. Names are compared exactly,
// including case.
const QHash<QString, Call> &callIndex()
{
    // Filled once from the table, so an entry must be in the table's initialiser to be found here.
    static const QHash<QString, Call> index = [] {
        QHash<QString, Call> h;
        // insert replaces an existing key. If a name stood twice in the table, the later entry
        // would answer the call, while serverCallNames would list the name twice.
        for (const auto &[name, call] : callTable())
            h.insert(name, call);
        return h;
    }();
    return index;
}

} // namespace

// Names come in table order, not sorted. The list is built on the first call and shared by all
// later ones, so callers receive a reference to the same object.
const QStringList &FMSEndpoint::serverCallNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const auto &entry : callTable())
            n.append(entry.first);
        return n;
    }();
    return names;
}

// Asks the same index as invoke, so a true answer means invoke will find a handler. It says
// nothing about whether the arguments suit that handler.
bool FMSEndpoint::offers(const QString &name) const
{
    return callIndex().contains(name);
}

// The return value tells only whether the name was found, not whether the operation did anything
// with its arguments. For an unknown name, result is left untouched and no signal is emitted.
bool FMSEndpoint::invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result)
{
    // The iterator points into the static index, which does not change after it is built. It
    // therefore stays valid even if the handler leads back into invoke or the endpoint is
    // destroyed.
    auto it = callIndex().constFind(name);
    if (it == callIndex().constEnd())
        return false;
    // The guard must be taken before the handler runs, because the handler may lead to this
    // endpoint being deleted. QPointer then turns null, whereas the plain this pointer would give
    // no sign of it.
    QPointer<FMSEndpoint> self(this);
    amf::Value answer = (*it)(*this, args);
    // result belongs to the caller, so it can be filled even when the endpoint is gone. It is set
    // before the signal, so the answer is in place when slots run. A null pointer means the caller
    // does not want the answer.
    if (result)
        *result = answer;
    // Emitting on a deleted object would be undefined behaviour, so the signal is left out then.
    // The call still counts as found, and true is returned.
    if (self)
        emit remoteCallHandled();
    return true;
}


// Applying the server's participant traffic against decoding it: a
// 1,000-participant list, the 1,000 records that follow it, and a burst of
// 1,000 single-field updates, each beside the time to decode the same AMF0
// bytes. The endpoint is a deposition's (the chat group is recomputed with
// every list) told of a success but without a connection, so nothing is sent
// or played.
#include "amf/Amf0Reader.h"
#include "amf/Amf0Writer.h"
#include "session/FMSEndpoint.h"
#include "session/EndpointHost.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

namespace {

constexpr int kParticipants = 1000;

// Lets an FMSEndpoint be built without an application around it: what it tells its host ends in
// these empty overrides. The benchmarks declare the host before the endpoint, so it outlives the
// endpoint that was given its address.
class NoHost : public session::EndpointHost {
public:
    void announceApplicationEvent(const QString &) override {}
    void connectionFailed() override {}
};

// The list's data, the records' keys and the burst's client all come from here, so an update names
// a participant that the records hold.
QString idOf(int i)
{
    return QStringLiteral("p-%1").arg(i);
}

// Gives 20 hosts (one in 50) and chat groups 0 to 3 with 250 participants each; group 1 is the one
// endpoint() sets.
amf::Value userList()
{
    QList<amf::Value> list;
    for (int i = 0; i < kParticipants; ++i)
        list << amf::Value::record({{"label", QStringLiteral("Participant %1").arg(i)},
                                    {"data", idOf(i)},
                                    {"host", i % 50 == 0},
                                    {"chatGroupID", i % 4}});
    return amf::Value::list(list);
}

amf::Value userRecords()
{
    amf::Value records = amf::Value::record();
    for (int i = 0; i < kParticipants; ++i) {
        const amf::Value profile = amf::Value::record(
            {{"VProfile_ID", 1}, {"VProfile_Width", 320}, {"VProfile_Height", 240}, {"VProfile_Rate", 15}, {"VProfile_Compression", 80}});
        // ConnOrder runs against the order of insertion, from 1000 for p-0 down to 1 for p-999.
        // Ten participants have a StreamFMLE name, such as p-100-enc; for the others it is empty.
        // The profile goes in twice, at the top and under Permissions.
        records.set(idOf(i), amf::Value::record({{"UserName", QStringLiteral("Participant %1").arg(i)},
                                                 {"stream1", idOf(i)},
                                                 {"StreamFMLE", i % 100 == 0 ? idOf(i) + QStringLiteral("-enc") : QString()},
                                                 {"ConnOrder", kParticipants - i},
                                                 {"IsHost", i % 50 == 0},
                                                 {"hasVideoStream", false},
                                                 {"isTransmittingAudio", false},
                                                 {"Browser", "Tellarion 4.1"},
                                                 {"VideoProfile", profile},
                                                 {"Permissions", amf::Value::record({{"hasSWAudio", true}, {"hasSWVideo", true},
                                                                                     {"VideoProfile", profile}})}}));
    }
    return records;
}

amf::Value updateBurst()
{
    QList<amf::Value> updates;
    for (int i = 0; i < kParticipants; ++i) {
        // Field and value cycle separately, by 3 and by 2, so the mix repeats after six
        // participants: p-0 gets hasVideoStream true and p-3 gets it false.
        const char *field = i % 3 == 0 ? "hasVideoStream" : i % 3 == 1 ? "isTransmittingAudio" : "hasSWAudio";
        updates << amf::Value::record({{"client", idOf(i)}, {"fieldName", field}, {"fieldValue", i % 2 == 0}});
    }
    return amf::Value::list(updates);
}

// Sets the meeting type and chat group before the handlers run, then reports success, then
// delivers the meeting's variables. The name "me" matches none of the ids from idOf().
std::unique_ptr<FMSEndpoint> endpoint(NoHost &host)
{
    auto e = std::make_unique<FMSEndpoint>(&host, amf::Value::record());
    e->meetingType = QStringLiteral("Deposition");
    e->chatGroupID = 1;
    // As the connection's success notice would (there is no connection).
    e->connectHandler(rtmp::StatusEvent::make(rtmp::code::ConnectSuccess, "status"));
    e->receiveInitMeetVars(amf::Value::list(), amf::Value::record(), amf::Value::record(), amf::Value::record(), "me",
                           amf::Value::list(), true, true, false, "");
    return e;
}

void decode(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        auto v = amf::decodeAmf0(bytes);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// One endpoint takes the same list over and over, so after the first pass the time is that of a
// list reaching an endpoint that has had it before.
void applyList(benchmark::State &state)
{
    NoHost host;
    auto e = endpoint(host);
    const amf::Value list = userList();
    for (auto _ : state)
        e->receiveUserList(list);
}

// Unlike applyList, starts each pass with a new endpoint, so the records are new to it. Building
// and destroying it stay outside the timing.
void applyRecords(benchmark::State &state)
{
    NoHost host;
    const amf::Value records = userRecords();
    for (auto _ : state) {
        state.PauseTiming();
        auto e = endpoint(host);
        state.ResumeTiming();
        e->receiveAllUsers(records);
        // The timer is still running here, so asking for the stream names is part of the measured
        // time.
        benchmark::DoNotOptimize(e->incomingStreamNames().size());
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}

void applyBurst(benchmark::State &state)
{
    NoHost host;
    auto e = endpoint(host);
    const amf::Value records = userRecords();
    // Done once and untimed, so that the updates reach an endpoint that has already received the
    // records of the participants they name.
    e->receiveAllUsers(records);
    const amf::Value burst = updateBurst();
    for (auto _ : state)
        e->bulkSingleUpdate(burst);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps the session's debug messages out of the timings.
    QLoggingCategory::setFilterRules(QStringLiteral("tell.session.debug=false"));
    // The bytes come from the same builders as the values the Apply benchmarks use, so both rows
    // of a pair cover the same data. Apply is given finished values, so its time holds no
    // decoding.
    static const QByteArray list = amf::encodeAmf0(userList());
    static const QByteArray records = amf::encodeAmf0(userRecords());
    static const QByteArray burst = amf::encodeAmf0(updateBurst());
    benchmark::RegisterBenchmark("UserList/Decode", decode, list)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UserList/Apply", applyList)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UserRecords/Decode", decode, records)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UserRecords/Apply", applyRecords)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UpdateBurst/Decode", decode, burst)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UpdateBurst/Apply", applyBurst)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

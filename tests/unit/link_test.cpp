// The boundary between the client library and the server model: every kind
// of request reaches a handler of its own, a request of no known kind is
// refused, the model's checks refuse a session it does not hold, and the
// link of a server is chosen by the server's name.
#include "ct_errors.h"
#include "platform/link/sim_link.h"
#include "platform/mediasim/dispatcher.h"
#include "platform/mediasim/world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace wire = kalder::sim::v1;

// A session number that the model holds for no client.
constexpr std::uint32_t kNoSession = 0xFFFFFF00;

TEST(SimDispatch, ARequestOfNoKindIsRefused) {
    wire::Request request;
    wire::Reply reply;
    reply.set_status(99);
    SimDispatch(SimWorld::Get(), request, reply);
    EXPECT_TRUE(reply.refused());
    EXPECT_EQ(reply.status(), static_cast<std::uint32_t>(CT_statusFail));
    EXPECT_EQ(reply.error(), CTerr_NotSupported);
}

TEST(SimDispatch, EveryKindOfRequestHasItsHandler) {
    const auto* call = wire::Request::descriptor()->FindOneofByName("call");
    ASSERT_NE(call, nullptr);
    ASSERT_GT(call->field_count(), 0);
    for (int i = 0; i < call->field_count(); ++i) {
        const auto* field = call->field(i);
        SCOPED_TRACE(field->name());
        wire::Request request;
        google::protobuf::Message* message = request.GetReflection()->MutableMessage(&request, field);
        // Every request names a session or a service; one the model does not
        // hold, so that no handler changes anything.
        const auto* session = message->GetDescriptor()->FindFieldByName("session");
        const auto* service = message->GetDescriptor()->FindFieldByName("service");
        const auto* record = message->GetDescriptor()->FindFieldByName("message");
        if (session != nullptr) message->GetReflection()->SetUInt32(message, session, kNoSession);
        if (service != nullptr) message->GetReflection()->SetUInt32(message, service, kNoSession);
        if (record != nullptr) {
            auto* sent = static_cast<wire::Record*>(message->GetReflection()->MutableMessage(message, record));
            sent->set_session_id(kNoSession);
        }
        if (field->name() == "create_session") {
            static_cast<wire::CreateSession*>(message)->set_server("No_Such_Server");
        }
        wire::Reply reply;
        SimDispatch(SimWorld::Get(), request, reply);
        EXPECT_TRUE(reply.refused());
        // A handler was found: the refusal is the model's own.
        EXPECT_NE(reply.error(), CTerr_NotSupported);
        EXPECT_EQ(reply.error(), field->name() == "create_session" ? CTerr_NoServer : CTerr_BadHandle);
    }
}

TEST(SimLinkForServer, TheNameChoosesTheLink) {
    SimLink* link = SimLinkForServer(kSimDefaultServerName);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(SimLinkForServer("default_server"), link);
    EXPECT_EQ(SimLinkForServer("No_Such_Server"), nullptr);
    EXPECT_EQ(SimLinkForServer(nullptr), nullptr);
    EXPECT_EQ(SimLinkForServer(std::string(kSimMaxServerNameLength + 1, 'x').c_str()), nullptr);
}

}  // namespace

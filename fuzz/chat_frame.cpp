// The chat service's socket frames and REST answers, read the way the chat
// components read them: a frame is parsed once and offered to each event reader.
#include "chat/AllMessagesDao.h"
#include "chat/AllParticipantsDao.h"
#include "chat/ChatInitDao.h"
#include "chat/InitChatPayload.h"
#include "chat/NewMessagePayload.h"
#include "chat/Participant.h"
#include "chat/ParticipantDao.h"
#include "chat/WelcomePayload.h"
#include "fuzz_support.h"
#include "platform/json.h"

using namespace Expo::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = FuzzSupport::Text(data, size);
    const Json::Document frame = Json::Document::Parse(text);
    (void)WelcomePayload::FromParsedFrame(frame.Root());
    (void)NewMessagePayload::FromParsedFrame(frame.Root());
    (void)InitChatPayload::FromParsedFrame(frame.Root());
    (void)WelcomePayload::FromFrame(text);
    (void)NewMessagePayload::FromFrame(text);
    (void)InitChatPayload::FromFrame(text);
    (void)NewMessagePayload::Payload::createPayloadFromJson(text);
    (void)InitChatPayload::Payload::createPayloadFromJson(text);
    (void)AllMessagesDao::createPayloadFromJson(text);
    (void)AllParticipantsDao::createPayloadFromJson(text);
    (void)ChatInitDao::createPayloadFromJson(text);
    (void)ParticipantDao::createPayloadFromJson(text);
    (void)Participant::createPayloadFromJson(text);
    return 0;
}

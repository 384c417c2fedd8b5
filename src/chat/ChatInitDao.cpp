/*
 * Parses the open-a-chat answer by handing it to ReadDao.
 */
#include "chat/ChatInitDao.h"

#include "chat/ChatWire.h"

Expo::Platform::Result<ChatInitDao> ChatInitDao::createPayloadFromJson(std::string_view jsonStr) {
    return Expo::Chat::ReadDao<ChatInitDao>(jsonStr);
}

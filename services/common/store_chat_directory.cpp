/*
 * Builds a ChatDirectory whose three callbacks answer from a UserStore. Token lookups go from
 * token to TokenInfo to user record, and each record found is reduced to the fields chat needs by
 * ToIdentity. The callbacks hold a reference to the store and read it at call time, so later
 * changes to users show up without rebuilding the directory.
 */
#include "common/store_chat_directory.h"

#include <memory>
#include <utility>

namespace Expo::Services {
namespace {

ChatIdentity ToIdentity(const UserRecord& user,
                        const std::function<std::string(const std::string&)>& pictureUrl) {
    ChatIdentity id;
    id.userId = user.id;
    id.name = user.name;
    id.email = user.email;
    // An empty picture id or an unset callback gives an empty address, so pictureUrl is not called
    // in either case.
    id.profilePicture = user.pictureId.empty() || !pictureUrl ? std::string() : pictureUrl(user.pictureId);
    id.staff = user.staff;
    return id;
}

}  // namespace

ChatDirectory MakeStoreChatDirectory(UserStore& store, std::function<std::int64_t()> now,
                                     std::function<std::string(const std::string& pictureId)> pictureUrl) {
    // Shared ownership lets the three callbacks use one pictureUrl object, which lives as long as
    // any of them.
    auto urls = std::make_shared<std::function<std::string(const std::string&)>>(std::move(pictureUrl));
    ChatDirectory directory;
    directory.resolveToken = [&store, now = std::move(now),
                              urls](const std::string& token) -> std::optional<ChatIdentity> {
        auto info = store.ResolveToken(token, now());
        // Only a user's own, unexpired token identifies a chat user; the app's service token does not.
        if (!info || info->expired || info->kind != TokenKind::User) {
            return std::nullopt;
        }
        auto user = store.FindById(info->userId);
        if (!user) {
            return std::nullopt;
        }
        return ToIdentity(*user, *urls);
    };
    directory.listUsers = [&store, urls] {
        std::vector<ChatIdentity> out;
        // List() returns a finished copy and has released its lock by now, so pictureUrl runs
        // without holding up the database.
        for (const auto& user : store.List()) {
            out.push_back(ToIdentity(user, *urls));
        }
        return out;
    };
    directory.findUser = [&store, urls](std::int64_t userId) -> std::optional<ChatIdentity> {
        auto user = store.FindById(userId);
        if (!user) {
            return std::nullopt;
        }
        return ToIdentity(*user, *urls);
    };
    return directory;
}

}  // namespace Expo::Services

// The chat requests between visitors, on every avatar: the owner's chat user name as
// announced to the room, the queue of visitors who asked the owner for a chat (on the
// owner's client), and the five remote calls that ask, accept, reject and block.
//
// Every call that names its sender is applied only when that name is the one announced by
// the sending player's own avatar, and an announcement is taken only from the avatar's
// owner: nobody can ask, accept, reject or block in another visitor's name.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/realtime.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class MultiplayerReferenceManager;
class UserInfoUiController;

class ChatRequestHandler : public Expo::Platform::Component {
public:
    static constexpr const char* kSendChatUserName = "RPC_SendChatUserName";
    static constexpr const char* kShowChatRequest = "RPCShowChatRequest";
    static constexpr const char* kAcceptRequest = "RpcAcceptRequest";
    static constexpr const char* kRejectedRequest = "RpcRejectedRequest";
    static constexpr const char* kBlockUser = "RPCBlockUser";
    static constexpr const char* kBlockedText =
        "\n <color=#FF0000>This user has been blocked. Sending message to this user is disabled.</color>";
    static constexpr const char* kYouHaveBeenBlockedText =
        "\n <color=#FF0000>You have been blocked. Sending message to this user is disabled.</color>";

    std::string chatUsername;                    // this avatar's owner's, as announced
    std::vector<std::string> requestedUsername;  // who asked this avatar's owner (owner's client only)
    Expo::Platform::Ref<UserInfoUiController> userInfoUiController;

    void SendChatUserName();
    void AcceptRequest();
    void RejectedRequest();
    void BlockUser();
    void OnChatButtonClick();  // the chat button on this avatar's plate

    // The receivers of the five calls (sender: the player the service names).
    void RPC_SendChatUserName(const std::string& _chatUsername, const Expo::Platform::RealtimePlayer& sender);
    void RPCShowChatRequest(const std::string& _destinationUsername, const std::string& _requestedUsername,
                            const Expo::Platform::RealtimePlayer& sender);
    void RpcAcceptRequest(const std::string& username, const std::string& acceptedByUser,
                          const Expo::Platform::RealtimePlayer& sender);
    void RpcRejectedRequest(const std::string& username, const std::string& rejectedByUser,
                            const Expo::Platform::RealtimePlayer& sender);
    void RPCBlockUser(const std::string& username, const std::string& blockedByUser,
                      const Expo::Platform::RealtimePlayer& sender);

    // The name the sender's own avatar announced (empty: none announced).
    static std::string AnnouncedBy(int actorNumber);

protected:
    void Awake() override;
    void Start() override;

private:
    bool IsMine() const;
    bool SentByNamed(const std::string& name, const Expo::Platform::RealtimePlayer& sender,
                     const char* call) const;
    // The hub when an answer is addressed to this visitor and sent by the one it names.
    MultiplayerReferenceManager* AnswerToMe(const std::string& username, const std::string& answeredBy,
                                            const Expo::Platform::RealtimePlayer& sender,
                                            const char* call) const;
    void SendRequest();
    void ShowNextRequest();

    Expo::Platform::Ref<Expo::Platform::NetworkView> m_view;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer

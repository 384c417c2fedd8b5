// The name plate above an avatar: the owner's name and picture, shown on other
// visitors' avatars only. What arrives from another visitor is untrusted: the name is
// shown as plain text (markup is not interpreted) and a picture is fetched only from an
// http or https address.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class UserInfoUiController : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::Text> name;
    Expo::Platform::Ref<Expo::Platform::GameObject> userInfoPanel;  // the plate
    Expo::Platform::Ref<Expo::Platform::GameObject> imageParent;    // the picture's frame
    Expo::Platform::Ref<Expo::Platform::UI::Image> userImageUi;
    std::string userImage;
    // Chat requests: the button on the plate (hidden until the local avatar comes close) and
    // the owner's chat user name as announced.
    Expo::Platform::Ref<Expo::Platform::UI::Button> chatButton;
    std::string chatUsername;

    void SetUserInfo(const std::string& _name, const std::string& _userImage);
    void SetChatUserName(const std::string& _chatUsername);
    void UpdateChatButtonText();  // enabled and image by the stored chat-request lists

    static std::string AsPlainText(const std::string& text);  // markup shown literally
    static bool IsWebAddress(const std::string& url);         // http:// or https://

protected:
    void Start() override;
    void OnDisable() override;

private:
    bool IsOwnAvatar() const;
    std::vector<Expo::Platform::Subscription> m_listUpdates;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer

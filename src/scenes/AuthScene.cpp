/*
 * Builds the sign-in and registration scene in code: a canvas with three panels, the objects that
 * carry the account requests, and the handlers between them. The panel builders store inputs and
 * panels in a shared hub, and put controls that still need handlers into a short-lived
 * AuthControls. Order matters: the hub exists before the panels, the flow components come after
 * the panels have filled the hub, and wiring comes last because it dereferences what the builders
 * stored. Registration only stores a builder, so none of these objects exist until the scene
 * manager runs it.
 */
#include "scenes/AuthScene.h"

#include <string>

#include "account/AuthSceneButtonManager.h"
#include "account/AutoLogin.h"
#include "account/ClearAllInputFields.h"
#include "account/CountryCode.h"
#include "account/CountryCodeManager.h"
#include "account/DataSecurity.h"
#include "account/GetCountryCode.h"
#include "account/GetUserInfo.h"
#include "account/ItemScript.h"
#include "account/LoadLoginInfoFromLocal.h"
#include "account/Login.h"
#include "account/LoginOtpInfo.h"
#include "account/LoginOtpValidate.h"
#include "account/ReferenceManagerAuthScene.h"
#include "account/RefreshLoginToken.h"
#include "account/ResetSignUpOtp.h"
#include "account/SignInManager.h"
#include "account/SignUp.h"
#include "account/SignUpInfo.h"
#include "account/SignUpManager.h"
#include "account/SignUpOtp.h"
#include "account/StoreLoginInfo.h"
#include "account/UiManagerAuthScene.h"
#include "app/LoadImage.h"
#include "app/UniversalLoadingCircleController.h"
#include "avatar/CharacterInfoHolder.h"
#include "platform/ui.h"
#include "scenes/SceneKit.h"
#include "scenes/templates/BasicPopup.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace Auth = Zelvo::Project::Scripts::Auth_Scene;
namespace SignIn = Zelvo::Project::Scripts::Auth_Scene::SignIn;
namespace SignUp = Zelvo::Project::Scripts::Auth_Scene::SignUp;
namespace Menu = Zelvo::Project::Scripts::Menu_Scene;
using SceneKit::OnClick;
using SceneKit::OnToggle;
using Zelvo::Project::Scripts::Character_Customization_Scene::CharacterInfoHolder;
using Zelvo::Project::Scripts::Core::LoadImage;
using Zelvo::Project::Scripts::Core::UniversalLoadingCircleController;

namespace {

// Tests the reference first, so a click or toggle handler whose target reference is empty does
// nothing instead of dereferencing it.
void SetActive(const Ref<GameObject>& object, bool active) {
    if (object) {
        object->SetActive(active);
    }
}

// The entry template of the country list: a toggle with the code, the dialling code and the flag.
Template CountryItemTemplate(Ref<UI::ToggleGroup> group) {
    // The group reference is captured by value because this builder runs when an entry is made,
    // after the function that created the template has returned.
    return Template("CountryItem", [group](GameObject& root) {
        root.AddComponent<UI::RectTransform>().SetSize({400.f, 60.f});
        UI::Toggle& toggle = root.AddComponent<UI::Toggle>();
        // An empty group is allowed: the entry's toggle then simply stands alone.
        if (group) {
            toggle.SetGroup(group.get());
        }
        // The two texts start empty and the image has no picture yet; the item keeps pointers to
        // them so that they can be filled for one country.
        Menu::ItemScript& item = root.AddComponent<Menu::ItemScript>();
        item.flagImage = &UI::AddImage(root, "Flag");
        item.countryCodeText = &UI::AddText(root, "Code", "");
        item.dialCodeText = &UI::AddText(root, "Dial", "");
    });
}

// The controls that the scene wires after building the panels.
struct AuthControls {
    // The pointers stay null until the sign-in, OTP and registration builders have run.
    // WireControls dereferences them without a test, so a control added here must also be assigned
    // in one of those builders.
    UI::Button* loginTab = nullptr;
    UI::Button* registerTab = nullptr;
    UI::Toggle* phoneToggle = nullptr;
    UI::Toggle* emailToggle = nullptr;
    GameObject* phoneRow = nullptr;
    UI::Button* countryButton = nullptr;
    UI::Button* submitOtp = nullptr;
    UI::Toggle* male = nullptr;
    UI::Toggle* female = nullptr;
    UI::Toggle* others = nullptr;
};

// The country selector of the phone row: the button showing the choice and its dropdown list.
void BuildCountrySelector(GameObject& phoneRow, Auth::ReferenceManagerAuthScene& hub,
                          const std::string& flagServiceBaseUrl, AuthControls& controls) {
    // The whole selector hangs under the phone row, so hiding the row for e-mail input hides the
    // button, arrow and list with it.
    GameObject& selectorObject = UI::CreateUIObject("CountrySelector", &phoneRow);
    UI::Button& countryButton = UI::AddButton(selectorObject, "CountryButton", "");
    controls.countryButton = &countryButton;
    // The selector's logic lives on an object that is always active: the list loads and
    // the default dialling code is set even while the e-mail input is shown.
    GameObject& countryService = GameObject::Create("CountryService");
    Menu::CountryCode& country = countryService.AddComponent<Menu::CountryCode>();
    countryService.AddComponent<Menu::GetCountryCode>();
    countryService.AddComponent<Menu::CountryCodeManager>();
    country.flagServiceBaseUrl = flagServiceBaseUrl;
    // The flag and both texts are children of the country button, so they form its face; the
    // button's own label is left empty.
    country.flag = &UI::AddImage(countryButton.gameObject(), "SelectedFlag");
    // BD and +880 are the texts shown until another choice replaces them. They belong together, so
    // a new default needs both changed, in line with whatever default the selector's logic uses.
    country.selectedCountryCode = &UI::AddText(countryButton.gameObject(), "SelectedCountryCode", "BD");
    country.selectedDialCode = &UI::AddText(countryButton.gameObject(), "SelectedDialCode", "+880");
    GameObject& arrow = UI::CreateUIObject("Arrow", &selectorObject);
    UI::AddImage(arrow, "ArrowIcon");
    GameObject& dropdown = UI::CreateUIObject("Dropdown", &selectorObject);
    GameObject& list = UI::CreateUIObject("CountryList", &dropdown);
    UI::ToggleGroup& listGroup = list.AddComponent<UI::ToggleGroup>();
    listGroup.allowSwitchOff = true;  // nothing is picked until the user picks
    // The list is a child of the dropdown, so this one call keeps both out of sight until the
    // dropdown is opened.
    dropdown.SetActive(false);
    country.itemParent = &list;
    // Entries made from this template join listGroup, the group that was just allowed to have no
    // entry switched on.
    country.obj = CountryItemTemplate(&listGroup);
    hub.arrow = &arrow;
    hub.dropdown = &dropdown;
}

// Sign-in panel: tabs, contact kind, country selector, inputs, Sign In / Sign Up.
void BuildSignInPanel(GameObject& root, Auth::ReferenceManagerAuthScene& hub,
                      const std::string& flagServiceBaseUrl, AuthControls& controls) {
    // This view is not started hidden, unlike the OTP and registration views, so it is the panel
    // the user meets first.
    UI::UIView& signInPanel = UI::AddView(root, "SignInPanel");
    GameObject& signIn = signInPanel.gameObject();
    controls.loginTab = &UI::AddButton(signIn, "LoginTab", "Login");
    controls.registerTab = &UI::AddButton(signIn, "RegisterTab", "Register");
    // Phone starts on and e-mail off. The handlers are attached later, in WireControls, so the
    // visibility set below has to match this starting choice by hand.
    UI::ToggleGroup& contactKind = UI::CreateUIObject("ContactKind", &signIn).AddComponent<UI::ToggleGroup>();
    controls.phoneToggle =
        &UI::AddToggle(contactKind.gameObject(), "PhoneToggle", "Phone", true, &contactKind);
    controls.emailToggle =
        &UI::AddToggle(contactKind.gameObject(), "EmailToggle", "E-mail", false, &contactKind);

    GameObject& phoneRow = UI::CreateUIObject("PhoneRow", &signIn);
    controls.phoneRow = &phoneRow;
    BuildCountrySelector(phoneRow, hub, flagServiceBaseUrl, controls);

    UI::InputField& phone = UI::AddInputField(phoneRow, "PhoneInput", UI::ContentType::IntegerNumber);
    UI::InputField& email = UI::AddInputField(signIn, "EmailInput", UI::ContentType::EmailAddress);
    // Matches the e-mail toggle being off; the phone row stays active as its counterpart.
    email.gameObject().SetActive(false);
    phone.placeholder->SetText("Phone number");
    email.placeholder->SetText("E-mail address");
    UI::Button& signInButton = UI::AddButton(signIn, "SignInButton", "Sign In");
    UI::Button& signUpButton = UI::AddButton(signIn, "SignUpButton", "Sign Up");
    // Sign In and Sign Up take turns: the scene starts as if the Login tab were chosen, and the
    // tab handlers swap the two buttons afterwards.
    signUpButton.gameObject().SetActive(false);
    hub.signInPanel = &signInPanel;
    hub.phoneNumberIf = &phone;
    hub.emailIf = &email;
    hub.signInButton = &signInButton;
    hub.signUpButton = &signUpButton;
}

// OTP panel, shared by sign-in and registration.
void BuildOtpPanel(GameObject& root, Auth::ReferenceManagerAuthScene& hub, AuthControls& controls) {
    // The submit button goes into the controls because this scene wires its click, while the
    // resend button goes only to the hub and gets no handler here.
    UI::UIView& otpPanel = UI::AddView(root, "OtpPanel", /*startHidden=*/true);
    UI::AddText(otpPanel.gameObject(), "OtpHint", "Enter the code we sent you");
    hub.otpIf = &UI::AddInputField(otpPanel.gameObject(), "OtpInput", UI::ContentType::Pin);
    controls.submitOtp = &UI::AddButton(otpPanel.gameObject(), "SubmitOtpButton", "Submit");
    hub.resendOtpButton = &UI::AddButton(otpPanel.gameObject(), "ResendOtpButton", "Resend");
    hub.otpPanel = &otpPanel;
}

// Builds the profile form, hidden at first. Its phone input is separate from the one on the
// sign-in panel and has its own hub field, so text typed in one does not appear in the other by
// itself.
void BuildRegistrationPanel(GameObject& root, Auth::ReferenceManagerAuthScene& hub, AuthControls& controls) {
    UI::UIView& registrationPanel = UI::AddView(root, "RegistrationPanel", /*startHidden=*/true);
    GameObject& reg = registrationPanel.gameObject();
    UI::InputField& name = UI::AddInputField(reg, "NameInput");
    UI::InputField& age = UI::AddInputField(reg, "AgeInput", UI::ContentType::IntegerNumber);
    UI::InputField& regPhone = UI::AddInputField(reg, "RegPhoneInput", UI::ContentType::IntegerNumber);
    name.placeholder->SetText("Name");
    age.placeholder->SetText("Age");
    regPhone.placeholder->SetText("Phone number");
    UI::ToggleGroup& genders = UI::CreateUIObject("Gender", &reg).AddComponent<UI::ToggleGroup>();
    // Male is on from the start, before OnSelectMale is attached, so creating the toggle does not
    // call that handler.
    controls.male = &UI::AddToggle(genders.gameObject(), "MaleToggle", "Male", true, &genders);
    controls.female = &UI::AddToggle(genders.gameObject(), "FemaleToggle", "Female", false, &genders);
    controls.others = &UI::AddToggle(genders.gameObject(), "OthersToggle", "Others", false, &genders);
    hub.completeRegistrationButton =
        &UI::AddButton(reg, "CompleteRegistrationButton", "Complete Registration");
    hub.registrationPanel = &registrationPanel;
    hub.nameIf = &name;
    hub.ageIf = &age;
    hub.phoneNumberIfForReg = &regPhone;
}

// The request components and the flows, and the session written after each sign-in and
// restored when the scene starts.
void BuildFlows(Auth::ReferenceManagerAuthScene& hub) {
    // The request components share one object with their manager, which is added last so that its
    // siblings are already present. Keep that order here and in the sign-up object below.
    GameObject& signInObject = GameObject::Create("SignIn");
    signInObject.AddComponent<SignIn::LoginOtpInfo>();
    signInObject.AddComponent<SignIn::Login>();
    signInObject.AddComponent<SignIn::LoginOtpValidate>();
    signInObject.AddComponent<SignIn::GetUserInfo>();
    signInObject.AddComponent<SignIn::RefreshLoginToken>();
    hub.signInManager = &signInObject.AddComponent<SignIn::SignInManager>();

    GameObject& signUpObject = GameObject::Create("SignUp");
    signUpObject.AddComponent<SignUp::SignUpInfo>();
    signUpObject.AddComponent<SignUp::SignUpOtp>();
    signUpObject.AddComponent<SignUp::ResetSignUpOtp>();
    signUpObject.AddComponent<SignUp::SignUp>();
    hub.signUpManager = &signUpObject.AddComponent<SignUp::SignUpManager>();

    // The session components get an object of their own and are not entered in the hub by this
    // function.
    GameObject& session = GameObject::Create("Session");
    session.AddComponent<SignIn::StoreLoginInfo>();
    session.AddComponent<SignIn::AutoLogin>();
    session.AddComponent<SignIn::LoadLoginInfoFromLocal>();
}

// Controls that the managers do not wire themselves.
void WireControls(const AuthControls& c, Auth::ReferenceManagerAuthScene& hub,
                  Auth::AuthSceneButtonManager& buttons) {
    // Needs the hub's sign-in button, sign-up button and e-mail input to be set already. The
    // handlers keep Ref copies, since this function's parameters are gone by the time a click
    // arrives.
    Ref<GameObject> signInRef(&hub.signInButton->gameObject());
    Ref<GameObject> signUpRef(&hub.signUpButton->gameObject());
    // The manager reacts first, then the buttons swap. Choosing Register, for instance, runs
    // OnClickRegister, hides Sign In and shows Sign Up.
    OnClick(*c.loginTab, buttons, [signInRef, signUpRef](Auth::AuthSceneButtonManager& b) {
        b.OnClickLogin();
        SetActive(signInRef, true);
        SetActive(signUpRef, false);
    });
    OnClick(*c.registerTab, buttons, [signInRef, signUpRef](Auth::AuthSceneButtonManager& b) {
        b.OnClickRegister();
        SetActive(signInRef, false);
        SetActive(signUpRef, true);
    });
    Ref<GameObject> phoneRowRef(c.phoneRow);
    Ref<GameObject> emailRef(&hub.emailIf->gameObject());
    // Only switching on acts. When the choice moves from phone to e-mail, the phone toggle's "off"
    // is ignored and the e-mail handler alone swaps the inputs.
    OnToggle(*c.phoneToggle, buttons, [phoneRowRef, emailRef](Auth::AuthSceneButtonManager& b, bool isOn) {
        if (isOn) {
            b.OnClickRegisterWithPhone();
            SetActive(phoneRowRef, true);
            SetActive(emailRef, false);
        }
    });
    OnToggle(*c.emailToggle, buttons, [phoneRowRef, emailRef](Auth::AuthSceneButtonManager& b, bool isOn) {
        if (isOn) {
            b.OnClickRegisterWithEmail();
            SetActive(phoneRowRef, false);
            SetActive(emailRef, true);
        }
    });
    // Passes true on each click, so this button asks for the list to open and does not toggle it.
    OnClick(*c.countryButton, buttons, [](Auth::AuthSceneButtonManager& b) { b.ShowCountryDropdown(true); });
    OnClick(*c.submitOtp, buttons, [](Auth::AuthSceneButtonManager& b) { b.OnClickSubmitOtpButton(); });
    // Unlike the contact toggles, the gender handlers forward both on and off, leaving the manager
    // to tell them apart.
    OnToggle(*c.male, buttons, [](Auth::AuthSceneButtonManager& b, bool isOn) { b.OnSelectMale(isOn); });
    OnToggle(*c.female, buttons, [](Auth::AuthSceneButtonManager& b, bool isOn) { b.OnSelectFemale(isOn); });
    OnToggle(*c.others, buttons, [](Auth::AuthSceneButtonManager& b, bool isOn) { b.OnSelectOthers(isOn); });
}

// Runs once per build of the scene. The managers must precede the panels, because the panel
// builders write into the hub.
void BuildAuthScene(const std::string& flagServiceBaseUrl) {
    RegisterBasicPopupTemplate();
    SceneKit::AddSceneFlow();
    SceneKit::AddInternetChecker(/*checkContinuously=*/false);

    // The avatar records arrive with the profile, before the customization scene needs them.
    GameObject::Create("CharacterInfoHolder").AddComponent<CharacterInfoHolder>();

    // The hub first, so that every other component finds it when it wakes.
    GameObject& managers = GameObject::Create("AuthManagers");
    Auth::ReferenceManagerAuthScene& hub = managers.AddComponent<Auth::ReferenceManagerAuthScene>();
    Auth::UiManagerAuthScene& uiManager = managers.AddComponent<Auth::UiManagerAuthScene>();
    Auth::AuthSceneButtonManager& buttons = managers.AddComponent<Auth::AuthSceneButtonManager>();
    managers.AddComponent<Auth::ClearAllInputFields>();
    hub.uiManager = &uiManager;
    hub.loadImage = &managers.AddComponent<LoadImage>();

    UI::Canvas& canvas = UI::CreateCanvas("AuthCanvas");
    GameObject& root = canvas.gameObject();
    // Lives only during this function. That is enough, because the wiring copies what the handlers
    // need later into references of their own.
    AuthControls controls;
    BuildSignInPanel(root, hub, flagServiceBaseUrl, controls);
    BuildOtpPanel(root, hub, controls);
    BuildRegistrationPanel(root, hub, controls);
    UI::UIView& circle = UI::AddView(root, "LoadingCircle", /*startHidden=*/true);
    root.AddComponent<UniversalLoadingCircleController>().loadingUiView = &circle;

    // Comes after the panels so that the hub already holds the inputs and buttons when the request
    // components are added.
    BuildFlows(hub);
    WireControls(controls, hub, buttons);
}

}  // namespace

// The vector is installed at registration, not when the scene is built. The flag service address
// is copied into the builder, so the config object need not outlive this call.
void RegisterAuthScene(const Platform::Config& config) {
    Auth::DataSecurity::SetInitialisationVector(config.sessionCipherIv);
    SceneManager::Register(kAuthScene, [flags = config.flagServiceBaseUrl](Scene) { BuildAuthScene(flags); });
}

}  // namespace Expo::Scenes

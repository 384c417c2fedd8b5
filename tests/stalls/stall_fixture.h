// A hall of the shared world over scripted HTTP: the category answer is a list of
// exhibitors the test makes, pictures are small PNGs (an address with "broken" in it
// answers 404), and the user is signed in with a token of its own.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/UserInfo.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "platform/image.h"
#include "stalls/CorridorSceneReferenceManager.h"
#include "stalls/StallCounter.h"
#include "stalls/StallDecorator.h"
#include "stalls/StallExecutiveScript.h"
#include "stalls/StallScript.h"
#include "world/world_fixture.h"

namespace StallTest {

// It ends in a slash so that a slug can be appended directly. The scripted route matches by this
// prefix, and tests build their expected addresses from it.
inline const std::string kCategoryPrefix = WorldTest::kBase + "/api/exhibitor-category/";
inline const std::string kAnalyticsUrl = WorldTest::kBase + "/api/analytics/send";
inline const std::string kContactUrl = WorldTest::kBase + "/api/contact-share";

// A downloaded texture carries its address as its name, so comparing a name with this result tells
// which exhibitor and which file a surface shows.
inline std::string Media(const std::string& slug, const std::string& file) {
    return WorldTest::kBase + "/media/" + slug + "/" + file;
}

// One exhibitor of the category answer; every field tells its exhibitor apart.
inline nlohmann::json Exhibitor(int i, const std::string& size) {
    // The slug runs through the addresses below, so a value that lands on the wrong stall can be
    // recognised. The number also picks the executive: Exhibitor(2, "large") is male in dress1
    // with a mask, and odd numbers are female in dress2 without one.
    const std::string slug = "exhibitor-" + std::to_string(i);
    nlohmann::json stall = {
        {"id", i},
        {"exhibitor_id", i},
        {"stall_category_id", 3},
        {"stall_size", size},
        {"brand_color", "#7C3AED"},
        {"floor_color", "#D6D3D1"},
        {"wall_color", "#0A0B0C"},
        {"audio_clip", Media(slug, "radio.mp3")},
        {"logo_1", Media(slug, "logo1.png")},
        {"logo_2", Media(slug, "logo2.png")},
        {"banner_1", Media(slug, "banner1.png")},
        {"banner_2", Media(slug, "banner2.png")},
        {"banner_3", Media(slug, "banner3.png")},
        {"banner_4", Media(slug, "banner4.png")},
        {"brochure", Media(slug, "brochure.pdf")},
        {"video_1", Media(slug, "v1.mp4")},
        {"video_2", Media(slug, "v2.mp4")},
        {"video_3", Media(slug, "v3.mp4")},
        {"meeting_link", "https://meet.example.com/" + slug},
        {"product_live_link", "https://live.example.com/" + slug},
        {"agent_gender", i % 2 == 0 ? "male" : "female"},
        {"agent_dress", i % 2 == 0 ? "dress1" : "dress2"},
        {"agent_color_upper", "#FF0000"},
        {"agent_color_lower", "navy"},
        {"agent_mask", i % 2 == 0},
        {"agent_sunglass", false},
        {"stall_category", {{"id", 3}, {"slug", "e-commerce"}}},
    };
    // The user id is shifted by 100 so that it cannot be mistaken for the id in an expectation. A
    // braced list of pairs that start with strings becomes a JSON object.
    return {{"id", i},
            {"user_id", 100 + i},
            {"slug", slug},
            {"company_name", "Company " + std::to_string(i)},
            {"website", "https://www.example.com/" + slug},
            {"stall", stall}};
}

// The constructor scripts the routes, and the handlers for the category, branding and contact
// answers read the members below when a request arrives. A test can therefore change the
// exhibitors or a status in its body, as long as it does so before the request is made. EnterHall
// then walks through sign-in, loading and dressing, and the remaining helpers look at the result.
class Fixture : public WorldTest::Fixture {
protected:
    using Stall = Zelvo::Project::Scripts::Exhibitor_Gallery::StallCustomization::StallScript;
    using Corridor = Zelvo::Project::Scripts::Exhibitor_Gallery::CorridorSceneReferenceManager;

    Fixture() {
        http->Reply(
            Expo::Platform::HttpMatch::Prefix("GET", kCategoryPrefix),
            [this](const Expo::Platform::HttpRequest& r) {
                // The request is recorded before it is answered, so the waits on this list know
                // that the hall has asked.
                categoryRequests.push_back(r);
                // The transport reports success in any case; categoryStatus changes only the code
                // inside the body.
                return Expo::Platform::HttpResponse::FromStatus(
                    200,
                    nlohmann::json{{"statusCode", categoryStatus}, {"message", "ok"}, {"data", exhibitors}}
                        .dump());
            },
            Expo::Platform::ScriptedHttpTransport::Times::Always);
        // Two by two pixels of four bytes make the 16 bytes, all with the value 200.
        Expo::Platform::Image picture{2, 2, std::vector<std::uint8_t>(16, 200)};
        auto png = Expo::Platform::EncodePng(picture);
        const std::string pngBody(png.Value().begin(), png.Value().end());
        http->Reply(
            Expo::Platform::HttpMatch::Prefix("GET", WorldTest::kBase + "/media/"),
            [pngBody](const Expo::Platform::HttpRequest& r) {
                if (r.url.find("broken") != std::string::npos) {
                    return Expo::Platform::HttpResponse::FromStatus(404, "");
                }
                return Expo::Platform::HttpResponse::FromStatus(200, pngBody);
            },
            Expo::Platform::ScriptedHttpTransport::Times::Always);
        http->Reply(
            Expo::Platform::HttpMatch::Exact("GET", WorldTest::kBase + "/api/branding-assets"),
            [this](const Expo::Platform::HttpRequest&) {
                return Expo::Platform::HttpResponse::FromStatus(brandingHttpStatus, brandingAnswer.dump());
            },
            Expo::Platform::ScriptedHttpTransport::Times::Always);
        http->Reply(Expo::Platform::HttpMatch::Exact("POST", kAnalyticsUrl),
                    Expo::Platform::HttpResponse::FromStatus(200, R"({"statusCode":800200})"),
                    Expo::Platform::ScriptedHttpTransport::Times::Always);
        http->Reply(
            Expo::Platform::HttpMatch::Exact("POST", kContactUrl),
            [this](const Expo::Platform::HttpRequest&) {
                return Expo::Platform::HttpResponse::FromStatus(
                    200, nlohmann::json{{"statusCode", contactStatus}, {"message", "m"}, {"data", "shared"}}
                             .dump());
            },
            Expo::Platform::ScriptedHttpTransport::Times::Always);
    }

    // Signs in, picks the category and enters the hall; returns once its stalls are dressed.
    void EnterHall(const std::string& hall, const std::string& category = "e-commerce") {
        // Holders that a test has already created are kept, along with the slugs it put in them.
        if (Holder() == nullptr) {
            CreateHolders();
        }
        Zelvo::Project::Scripts::Auth_Scene::UserInfo::Instance()->loginInfo.authToken = "user-token";
        // The slug must be in place before the world opens, since the category request is built
        // from it and the answer clears it.
        Holder()->categorySlug = category;
        OpenWorld(hall);
        RunUntil([&] { return Entered(); }, 1200);
        // This recognises the first hall of a test only. The list is not emptied afterwards, so a
        // test that loads another hall has to wait for a higher count itself.
        RunUntil([&] { return !categoryRequests.empty(); });
        Wait(2.5);  // the lists are handed to the halls 2 s after the answer
        Frames(5);  // pictures
    }

    static Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder* Holder() {
        return Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder::Instance();
    }
    static Stall& StallAt(const std::string& slot) {
        Expo::Platform::GameObject* o = Expo::Platform::GameObject::Find(slot);
        EXPECT_NE(o, nullptr) << slot;
        Stall* s = o != nullptr ? o->GetComponent<Stall>() : nullptr;
        if (s == nullptr) {
            // A reference cannot be null, so after the failure is recorded with the slot's name
            // the exception ends the test.
            throw WaitTimedOut("no stall " + slot);
        }
        return *s;
    }
    static Expo::Platform::Material& MaterialOf(const Expo::Platform::Ref<Expo::Platform::Renderer>& r) {
        // The shared material is read so that looking at it does not create a copy for the
        // renderer. The renderer and its material must exist.
        return *r->sharedMaterial();
    }
    static std::string TextureName(const Expo::Platform::Ref<Expo::Platform::Renderer>& r) {
        auto t = r->sharedMaterial()->GetTexture("_MainTex");
        // No texture and a texture without a name both read as the empty string.
        return t ? t->name() : std::string();
    }
    // The bodies sent to that address, in order.
    std::vector<std::string> BodiesTo(const std::string& url) const {
        std::vector<std::string> out;
        for (const auto& sent : http->Requests()) {
            // The whole address has to match, query included. A request without a body still adds
            // an empty string, so the size of the result is the number of requests.
            if (sent.request.url == url) {
                out.push_back(sent.request.body);
            }
        }
        return out;
    }
    std::vector<std::string> AnalyticsBodies() const { return BodiesTo(kAnalyticsUrl); }
    std::vector<std::string> ContactBodies() const { return BodiesTo(kContactUrl); }

    nlohmann::json exhibitors = nlohmann::json::array();
    int categoryStatus = 800200;
    int contactStatus = 800200;
    // The branding list: none by default.
    nlohmann::json brandingAnswer = {
        {"statusCode", 800200}, {"message", "ok"}, {"data", nlohmann::json::object()}};
    // This is the status of the HTTP answer itself, separate from the statusCode inside
    // brandingAnswer.
    long brandingHttpStatus = 200;
    // Clearing the transport's log does not touch this list; it grows for the whole test.
    std::vector<Expo::Platform::HttpRequest> categoryRequests;
};

}  // namespace StallTest

// JSON into the client's own records. Reading text straight into a record must
// give what parsing it into a tree and mapping that gives, and a record written
// and read back must be written the same way again. Text read where it stands
// (a string with room past its end) must read as a copy of it does.
#include "account/LoginInfo.h"
#include "account/UserInfoResponse.h"
#include "avatar/AvatarModel.h"
#include "fuzz_support.h"
#include "lobby/EventsResponse.h"
#include "lobby/ExhibitorResponse.h"
#include "platform/json.h"

using namespace Expo::Platform;

namespace {

template <class Record>
void ReadAs(std::string_view text) {
    Record direct;
    const bool read = Json::FromJson(text, direct).Ok();
    std::string held(text);  // with room past the end: read where it stands, not copied
    held.reserve(held.size() + Json::kReadPadding);
    Record inPlace;
    FuzzSupport::Check(Json::FromJson(held, inPlace).Ok() == read, "text in place reads as a copy does");
    FuzzSupport::Check(!read || Json::ToJson(inPlace) == Json::ToJson(direct), "text in place fills alike");
    Json::Value tree;
    if (!Json::Parse(text, tree).Ok()) {
        FuzzSupport::Check(!read, "the record reader accepts only what the tree reader accepts");
        return;
    }
    Record mapped;
    const bool fits = Json::FromValue(tree, mapped).Ok();
    FuzzSupport::Check(read == fits, "text and tree accept the same top-level values");
    if (!read) {
        return;
    }
    const std::string written = Json::ToJson(direct);
    FuzzSupport::Check(written == Json::ToJson(mapped), "text and tree fill records alike");
    Record back;
    FuzzSupport::Check(Json::FromJson(written, back).Ok(), "a written record reads back");
    FuzzSupport::Check(Json::ToJson(back) == written, "a record round trip keeps the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = FuzzSupport::Text(data, size);
    ReadAs<Zelvo::Project::Scripts::Auth_Scene::LoginInfo>(text);
    ReadAs<Zelvo::Project::Scripts::Auth_Scene::UserInfoResponse>(text);
    ReadAs<Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorResponse>(text);
    ReadAs<Zelvo::Project::Scripts::Menu_Scene::Events::EventsResponse>(text);
    ReadAs<Zelvo::Project::Scripts::Character_Customization_Scene::AvatarVariants>(text);
    ReadAs<std::vector<Zelvo::Project::Scripts::Menu_Scene::Events::Stall>>(text);
    return 0;
}

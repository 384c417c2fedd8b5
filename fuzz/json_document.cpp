// JSON of any shape into the document tree. Besides memory errors it checks that
// a parsed tree equals itself, and that writing it and parsing that again gives
// an equal tree written the same way (repeated keys, -0.0, big numbers).
#include "fuzz_support.h"
#include "platform/json.h"

using namespace Expo::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Json::Document doc = Json::Document::Parse(FuzzSupport::Text(data, size));
    if (!doc.Ok()) {
        FuzzSupport::Check(doc.Root().IsNull(), "a failed parse leaves a null root");
        return 0;
    }
    const Json::Value& root = doc.Root();
    FuzzSupport::Check(root == root, "equality is reflexive");
    const std::string text = root.Dump();
    Json::Value again;
    FuzzSupport::Check(Json::Parse(text, again).Ok(), "written JSON parses");
    FuzzSupport::Check(again == root, "a round trip keeps the value");
    FuzzSupport::Check(again.Dump() == text, "a round trip keeps the text");
    return 0;
}

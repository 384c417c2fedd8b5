// Base64: strict decoding means only the canonical text of some bytes decodes,
// so whatever decodes encodes back to exactly the input; and any bytes survive
// encoding and decoding.
#include "fuzz_support.h"
#include "platform/crypto.h"

using namespace Expo::Platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = FuzzSupport::Text(data, size);
    if (Result<Bytes> decoded = Crypto::Base64Decode(text)) {
        FuzzSupport::Check(Crypto::Base64Encode(*decoded) == text, "decoded text is canonical");
    }
    const std::string encoded = Crypto::Base64Encode(Crypto::ByteView(data, size));
    Result<Bytes> back = Crypto::Base64Decode(encoded);
    FuzzSupport::Check(back && back->size() == size && std::equal(back->begin(), back->end(), data),
                       "bytes survive a round trip");
    return 0;
}

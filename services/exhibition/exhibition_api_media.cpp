// The media routes: sample files, flags and profile pictures.
#include "exhibition/exhibition_api_impl.h"

namespace Expo::Services::Exhibition {

using namespace ApiSupport;

// Serves flags, artwork, brochures, sample clips, profile pictures and small HTML pages by testing
// the request path against one pattern after another. A path that fits none yields nullopt and is
// left to the caller, while one that fits but names nothing known gets a 404. Flags and artwork go
// through Cached, which holds cacheMutex for the lookup and the insertion but not while drawing,
// so a slow image does not block the others. Two requests may therefore draw the same image at
// once, and emplace keeps the first. The other kinds are built or read again for each request.
std::optional<std::string> ExhibitionApi::Impl::Cached(
    const std::string& key, const std::function<std::optional<std::string>()>& make) {
    {
        std::lock_guard lock(cacheMutex);
        auto it = imageCache.find(key);
        if (it != imageCache.end()) {
            return it->second;
        }
    }
    auto made = make();
    // Failures are not remembered, so names without artwork take up no room in the cache.
    if (made) {
        std::lock_guard lock(cacheMutex);
        // Nothing is evicted. Once 4096 images are held, further ones are still returned but are
        // drawn again on each request.
        if (imageCache.size() < 4096) {
            imageCache.emplace(key, *made);
        }
    }
    return made;
}

std::optional<ApiResponse> ExhibitionApi::Impl::Media(const ApiRequest& req) {
    // Being static, the patterns are compiled once, on the first call, and then shared by all
    // requests.
    static const std::regex flagRe("^/([A-Za-z]{2})/flat/(16|24|32|48|64)\\.png$");
    static const std::regex artRe("^/media/art/([a-z-]+)/([a-z0-9-]{1,120})\\.png$");
    static const std::regex brochureRe("^/media/brochures/([a-z0-9-]{1,120})\\.pdf$");
    static const std::regex fileRe("^/media/(video|audio)/([^/]+)$");
    static const std::regex pictureRe("^/media/profile-pictures/([A-Za-z0-9_-]{1,64})\\.(png|jpg)$");
    static const std::regex pageRe("^/pages/([a-z-]+)/([a-z0-9-]{1,120})$");
    std::smatch m;
    // The match results hold iterators into the matched string, so it must be one that outlives
    // them and not a temporary.
    const std::string& path = req.path;
    if (std::regex_match(path, m, flagRe)) {
        std::string code = m[1];
        // Upper case is settled before the lookup and the cache key, so "/bd/flat/16.png" and
        // "/BD/flat/16.png" share the entry "flag/BD/16".
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        int size = std::stoi(m[2]);
        bool listed = false;
        // The country list decides whether a flag exists. A listed country without a design still
        // gets the fallback image, so a missing design must not be taken for a 404.
        for (const auto& c : content->Countries()) {
            listed = listed || c["code"] == code;
        }
        if (!listed) {
            return ErrorMessage(404, "No flag for this country code.", "Not Found");
        }
        auto png = Cached("flag/" + code + "/" + std::to_string(size), [&]() -> std::optional<std::string> {
            const FlagDesign* design = content->Flag(code);
            return design ? FlagPng(*design, size) : FallbackFlagPng(code, size);
        });
        // Dereferenced without a test, so both drawing functions must yield an image.
        return Plain(200, "image/png", std::move(*png));
    }
    if (std::regex_match(path, m, artRe)) {
        std::string kind = m[1], name = m[2];
        auto png = Cached("art/" + kind + "/" + name, [&] { return ArtPng(kind, name); });
        if (!png) {
            return ErrorMessage(404, "No such artwork.", "Not Found");
        }
        return Plain(200, "image/png", std::move(*png));
    }
    // For failure paths: a brochure address that answers with something else than a PDF,
    // and a page that always fails.
    if (path == "/media/brochures/not-a-pdf.pdf") {
        // brochureRe fits this path too, so the fixed answer has to come first; otherwise
        // "not-a-pdf" would be looked up as an exhibitor.
        return Plain(200, "application/pdf",
                     "<!DOCTYPE html>\n<html><head><title>Moved</title></head><body>Not here.</body></html>\n");
    }
    if (path == "/pages/failing") {
        return Plain(500, "text/html; charset=utf-8",
                     "<!DOCTYPE html>\n<html><head><title>Server error</title></head><body>Try later.</body></html>\n");
    }
    if (std::regex_match(path, m, brochureRe)) {
        auto info = content->ExhibitorBrochure(m[1].str());
        if (!info) {
            return ErrorMessage(404, "No such brochure.", "Not Found");
        }
        return Plain(200, "application/pdf", BrochurePdf(info->first, info->second));
    }
    if (std::regex_match(path, m, fileRe)) {
        std::string name = m[2];
        // The pattern forbids only slashes, so this test does the real narrowing before the name
        // becomes part of a disk path: "..", for one, fits the pattern and is refused here.
        if (!IsSafeFileName(name)) {
            return ErrorMessage(404, "No such file.", "Not Found");
        }
        // Binary mode keeps the bytes unchanged on platforms that translate line ends. The whole
        // file is then read into memory.
        std::ifstream in(contentDir + "/media/" + m[1].str() + "/" + name, std::ios::binary);
        if (!in) {
            return ErrorMessage(404, "No such file.", "Not Found");
        }
        std::stringstream bytes;
        bytes << in.rdbuf();
        return Plain(200, ContentTypeFor(name), bytes.str());
    }
    if (std::regex_match(path, m, pictureRe)) {
        auto picture = state.FindPicture(m[1].str());
        // The extension must agree with the stored type: a PNG requested as ".jpg" is not found,
        // and neither is a JPEG requested as ".png".
        if (!picture || (picture->contentType == "image/png") != (m[2] == "png")) {
            return ErrorMessage(404, "No such picture.", "Not Found");
        }
        return Plain(200, picture->contentType, std::move(picture->bytes));
    }
    if (std::regex_match(path, m, pageRe)) {
        auto company = content->ExhibitorCompany(m[2].str());
        // An unknown exhibitor skips the page builder, and a page kind the builder turns down ends
        // in the same 404.
        auto html = company ? StallPageHtml(m[1].str(), *company) : std::nullopt;
        if (!html) {
            return ErrorMessage(404, "No such page.", "Not Found");
        }
        return Plain(200, "text/html; charset=utf-8", std::move(*html));
    }
    // Watch pages of the hosted-video service: each sample chapter's page names its stream.
    static const std::regex watchRe("^/watch/memorial-chapter-([1-4])$");
    if (std::regex_match(path, m, watchRe)) {
        const int chapter = std::stoi(m[1].str());
        // Four chapters share three clips: chapters 1, 2 and 3 get their own number, and chapter 4
        // gives (4 - 1) % 3 + 1 = 1, the first clip again.
        const std::string clip = "showcase-" + std::to_string((chapter - 1) % 3 + 1) + ".mp4";
        return Plain(200, "text/html; charset=utf-8",
                     "<!DOCTYPE html>\n<html><head><title>Memorial chapter " + m[1].str() +
                         "</title></head><body><video controls><source src=\"/media/video/" + clip +
                         "\" type=\"video/mp4\"></video></body></html>\n");
    }
    if (path == "/downloads/android") {
        return Plain(200, "text/html; charset=utf-8",
                     "<!DOCTYPE html>\n<html><head><title>Get the app</title></head><body><h1>Get the app"
                     "</h1><p>Version " +
                         settings.appVersion.androidVersion + " of the exhibition app.</p></body></html>\n");
    }
    // Near misses end here as well: a flag of size 20 fits no pattern, so it gets no 404 from this
    // function.
    return std::nullopt;
}

}  // namespace Expo::Services::Exhibition

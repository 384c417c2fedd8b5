/*
 * Draws PNG images and builds small PDF and HTML documents in memory, each returned as a string.
 * The picture functions paint on a Canvas, and EncodePng hands its pixels to libpng. Where no
 * design is given, colours and shapes come from a hash of the name or code, so the same input
 * gives the same picture. BrochurePdf wraps and escapes its text, then leaves object numbers and
 * byte offsets to PdfFile. Nothing is kept between calls.
 */
#include "exhibition/media.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace Expo::Services::Exhibition {
namespace {

// An RGBA pixel buffer, four bytes per pixel, rows from the top. It starts as all zeros, which is
// fully transparent, so whatever is not painted stays see-through.
struct Canvas {
    int width, height;
    std::vector<unsigned char> rgba;
    Canvas(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w * h * 4), 0) {}
    void Set(int x, int y, Rgb c, unsigned char a = 255) {
        // Pixels outside the canvas are ignored, so shapes may overlap its edges.
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        auto* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = a;
    }
    // Paints x0 to x1 and y0 to y1 with the end values excluded, so rectangles that share an edge
    // value touch without overlapping. The bounds are clipped to the canvas first.
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                Set(x, y, c);
            }
        }
    }
};

// 32-bit FNV-1a. Unlike std::hash its result is fixed by the algorithm, so pictures derived from
// it stay the same across runs and standard libraries.
std::uint32_t Fnv1a(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Hue is in degrees, s and v run from 0 to 1. The hue's 60-degree sector decides which channels
// get the strong part c and the middle part x; m then lifts all three to the wanted brightness.
// Hsv(120, 0.8, 0.8) has c = 0.64, x = 0 and m = 0.16, giving 41, 204, 41.
Rgb Hsv(double h, double s, double v) {
    double c = v * s;
    double hp = std::fmod(h / 60.0, 6.0);
    double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c, g = x;
    } else if (hp < 2) {
        r = x, g = c;
    } else if (hp < 3) {
        g = c, b = x;
    } else if (hp < 4) {
        g = x, b = c;
    } else if (hp < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    double m = v - c;
    auto byte = [](double f) {
        return static_cast<unsigned char>(std::lround(std::clamp(f, 0.0, 1.0) * 255));
    };
    return Rgb{byte(r + m), byte(g + m), byte(b + m)};
}

// libpng calls this for each chunk of output; the io pointer is the string that EncodePng
// registered with png_set_write_fn.
void WriteToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<unsigned char>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width * height * 4)) {
        throw std::invalid_argument("EncodePng: size and pixels disagree");
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If only the info struct failed, png still has to be released; the destroy call accepts null
    // for the part that was not created.
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("EncodePng: out of memory");
    }
    std::string out;
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // The rows point into the caller's pixels without copying them, so rgba must stay
        // unchanged until the rows are written.
        rows[static_cast<std::size_t>(y)] = &rgba[static_cast<std::size_t>(y * width * 4)];
    }
    // libpng reports errors by jumping back here with a nonzero result. The string and the row
    // table are constructed above this line, so the jump skips no constructor and the throw
    // destroys both normally.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("EncodePng: libpng failed");
    }
    png_set_write_fn(png, &out, WriteToString, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(height));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Paints bands, crosses and disc in that order, each over the one before. The flag is three
// quarters as high as it is wide: size 64 gives height 48 and top 8, leaving 8 transparent rows
// above and below.
std::string FlagPng(const FlagDesign& d, int size) {
    Canvas c(size, size);
    int fh = size * 3 / 4;
    int top = (size - fh) / 2;
    int n = static_cast<int>(d.bands.size());
    for (int i = 0; i < n; ++i) {
        if (d.vertical) {
            // Each edge is computed from the full size, not by adding up a rounded band width, so
            // neighbours share an edge and the last band reaches the end. Three bands on 64 pixels
            // have edges at 0, 21, 42 and 64.
            c.Fill(size * i / n, top, size * (i + 1) / n, top + fh, d.bands[static_cast<std::size_t>(i)]);
        } else {
            c.Fill(0, top + fh * i / n, size, top + fh * (i + 1) / n, d.bands[static_cast<std::size_t>(i)]);
        }
    }
    int bar = std::max(1, fh / 6);
    if (d.nordicCross) {
        int cx = size * 3 / 8;
        // Adding the whole bar to the rounded-down start keeps the full width when bar is odd. At
        // size 64 the bar is 8 and this arm covers columns 20 to 27, left of the middle.
        c.Fill(cx - bar / 2, top, cx - bar / 2 + bar, top + fh, *d.nordicCross);
        c.Fill(0, top + fh / 2 - bar / 2, size, top + fh / 2 - bar / 2 + bar, *d.nordicCross);
    }
    if (d.centreCross) {
        c.Fill(size / 2 - bar / 2, top, size / 2 - bar / 2 + bar, top + fh, *d.centreCross);
        c.Fill(0, top + fh / 2 - bar / 2, size, top + fh / 2 - bar / 2 + bar, *d.centreCross);
    }
    if (d.disc) {
        // The offset is a fraction of the canvas width, the radius a fraction of the flag height.
        // The 0.5 added to x and y below measures from pixel centres, which keeps the disc
        // symmetric.
        double cx = size * (0.5 + d.discOffset), cy = top + fh / 2.0, r = fh * 0.3;
        for (int y = top; y < top + fh; ++y) {
            for (int x = 0; x < size; ++x) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                if (dx * dx + dy * dy <= r * r) {
                    c.Set(x, y, *d.disc);
                }
            }
        }
    }
    return EncodePng(c.width, c.height, c.rgba);
}

std::string FallbackFlagPng(std::string_view code, int size) {
    std::uint32_t h = Fnv1a(code);
    FlagDesign d;
    d.vertical = (h & 1) != 0;
    // The remainder and the quotient of the same division supply two separate hues, and the lowest
    // bit picks the direction of the bands. The white middle band keeps the two colours apart.
    d.bands = {Hsv(h % 360, 0.8, 0.8), Rgb{255, 255, 255}, Hsv((h / 360) % 360, 0.8, 0.6)};
    return FlagPng(d, size);
}

std::optional<std::string> ArtPng(std::string_view kind, std::string_view name) {
    struct Size {
        std::string_view kind;
        int w, h;
    };
    static constexpr Size kSizes[] = {{"logo", 256, 256},     {"logo-small", 128, 128}, {"banner", 512, 256},
                                      {"thumb", 320, 180},    {"image", 640, 360},      {"speaker", 128, 128},
                                      {"branding", 512, 256}, {"icon", 64, 64}};
    const Size* size = nullptr;
    for (const auto& s : kSizes) {
        if (s.kind == kind) {
            size = &s;
        }
    }
    if (!size) {
        return std::nullopt;
    }
    std::uint32_t h = Fnv1a(name);
    double hue = h % 360;
    Rgb light = Hsv(hue, 0.35, 0.97), dark = Hsv(hue, 0.75, 0.55),
        accent = Hsv(std::fmod(hue + 150, 360), 0.7, 0.85);
    Canvas c(size->w, size->h);
    for (int y = 0; y < c.height; ++y) {
        double t = static_cast<double>(y) / c.height;
        // Darkens the light colour row by row, from full strength at the top to about 75 percent
        // at the bottom.
        Rgb row{static_cast<unsigned char>(light.r * (1 - t * 0.25)),
                static_cast<unsigned char>(light.g * (1 - t * 0.25)),
                static_cast<unsigned char>(light.b * (1 - t * 0.25))};
        c.Fill(0, y, c.width, y + 1, row);
    }
    int border = std::max(2, std::min(c.width, c.height) / 32);
    c.Fill(0, 0, c.width, border, dark);
    c.Fill(0, c.height - border, c.width, c.height, dark);
    c.Fill(0, 0, border, c.height, dark);
    c.Fill(c.width - border, 0, c.width, c.height, dark);
    // A mirrored 5 x 5 pattern, so each name gets a recognisable mark.
    int cell = std::min(c.width, c.height) * 3 / 5 / 5;
    // The pattern takes about three fifths of the shorter side and is centred. For a 512 x 256
    // banner a cell is 30 pixels, so it starts at x 181 and y 53.
    int x0 = (c.width - cell * 5) / 2, y0 = (c.height - cell * 5) / 2;
    std::uint32_t bits = h * 2654435761u;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Fifteen bits, 0 to 14, decide the left three columns; row 4, column 2 reads bit 14.
            // The second Fill mirrors the cell to column 4 - col, so the middle column is just
            // painted twice in the same colour.
            if ((bits >> (row * 3 + col)) & 1) {
                Rgb colour = (row + col) % 3 == 0 ? accent : dark;
                c.Fill(x0 + col * cell, y0 + row * cell, x0 + (col + 1) * cell, y0 + (row + 1) * cell,
                       colour);
                c.Fill(x0 + (4 - col) * cell, y0 + row * cell, x0 + (5 - col) * cell, y0 + (row + 1) * cell,
                       colour);
            }
        }
    }
    return EncodePng(c.width, c.height, c.rgba);
}

namespace {

// Makes text fit inside a PDF string in parentheses: parentheses and backslashes get a backslash,
// and control characters, line breaks included, are dropped.
std::string PdfText(std::string_view text) {
    std::string out;
    for (unsigned char ch : text) {
        if (ch == '(' || ch == ')' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch >= 0x20 && ch < 0x7f) {
            out += static_cast<char>(ch);
        } else if (ch >= 0x80) {
            // Non-ASCII bytes of UTF-8 text; the base fonts cannot show them.
            if ((ch & 0xC0) != 0x80) {
                // Only the first byte of a multi-byte character gets here, so a two-byte letter
                // becomes one question mark, not two.
                out += '?';
            }
        }
    }
    return out;
}

// Greedy wrapping at spaces, with width counted in bytes. At width 7, "one two three" gives "one
// two" and "three". A word longer than width is not split but gets a line of its own, and empty
// text gives no lines.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(' ', i);
        std::string_view word = text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += word;
        if (j == std::string_view::npos) {
            break;
        }
        i = j + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Works character by character in one pass, so the ampersands it adds are not escaped again.
// Quotes are covered too, which makes the result usable in quoted attributes as well.
std::string HtmlEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string PdfFile(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The table needs the byte position where each object's number begins, so it is taken
        // before the object is appended. The first is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        char entry[32];
        // A cross-reference entry must be exactly 20 bytes, because readers find entries by
        // multiplication; the space before the newline makes up the count.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string BrochurePdf(std::string_view company, std::string_view description) {
    // PDF coordinates start at the bottom left, in points. This band runs from y 770 to 842, the
    // top of the page, and the white company name is set on it.
    std::string content = "0.04 0.43 0.31 rg 0 770 595 72 re f\n";
    content += "BT /F1 26 Tf 1 1 1 rg 48 795 Td (" + PdfText(company) + ") Tj ET\n";
    content += "BT /F2 13 Tf 0.1 0.1 0.1 rg 48 730 Td 18 TL\n";
    // Wrapping comes before escaping, so added backslashes do not count towards the 80 bytes and
    // no escape pair is split. T* moves down by the 18 points that TL set.
    for (const auto& line : Wrap(description, 80)) {
        content += "(" + PdfText(line) + ") Tj T*\n";
    }
    content +=
        "T* (Visit our stall in the virtual exhibition to watch our videos and chat with our team.) Tj\n";
    content += "ET\n";

    // The references such as "6 0 R" rely on this order, since PdfFile numbers objects by
    // position. Moving or inserting one means renumbering them.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> "
        ">> "
        "/Contents 6 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    return PdfFile(objects);
}

std::optional<std::string> StallPageHtml(std::string_view kind, std::string_view company) {
    std::string title;
    std::string body;
    if (kind == "site") {
        title = std::string(company) + " - Welcome";
        body =
            "Our products, our team and how to reach us. This page stands in for the exhibitor's web site.";
    } else if (kind == "meeting") {
        title = "Meeting with " + std::string(company);
        body = "The team is in the meeting room. This page stands in for the exhibitor's video meeting.";
    } else if (kind == "product-live") {
        title = std::string(company) + " product live";
        body = "A live product demonstration streams here during exhibition hours.";
    } else {
        return std::nullopt;
    }
    // Title and body are escaped only here, once, so the company name must be passed in as plain
    // text; an already escaped name would show its entities.
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title></head>\n<body><h1>" + HtmlEscape(title) + "</h1><p>" + HtmlEscape(body) +
           "</p></body></html>\n";
}

}  // namespace Expo::Services::Exhibition

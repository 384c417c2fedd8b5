// Generated sample media: flag images, placeholder artwork, brochures and stall pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exhibition/content.h"

namespace Expo::Services::Exhibition {

std::string EncodePng(int width, int height,
                      const std::vector<unsigned char>& rgba);  // RGBA8 rows, top first.
std::string FlagPng(const FlagDesign& design, int size);  // Square canvas, flag centred, transparent margin.
std::string FallbackFlagPng(std::string_view code, int size);  // For codes without a design.
// Placeholder artwork for a kind ("logo", "logo-small", "banner", "thumb", "image", "speaker",
// "branding", "icon"), its pattern and colours derived from `name`; empty for an unknown kind.
std::optional<std::string> ArtPng(std::string_view kind, std::string_view name);
// A PDF file of those objects (numbered from 1, the first the catalog), with its cross-reference table.
std::string PdfFile(const std::vector<std::string>& objects);
std::string BrochurePdf(std::string_view company, std::string_view description);  // A one-page PDF.
// A small HTML page standing in for a stall's meeting or product-live link; empty for an unknown kind.
std::optional<std::string> StallPageHtml(std::string_view kind, std::string_view company);

}  // namespace Expo::Services::Exhibition

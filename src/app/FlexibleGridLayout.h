// A grid layout for UI containers: fits rows and columns to the number of
// children and sizes the cells to fill the container when asked to.
#pragma once

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

enum class FitType { Uniform = 0, Width = 1, Height = 2, FixedRows = 3, FixedColumns = 4 };

class FlexibleGridLayout : public Expo::Platform::UI::LayoutGroup {
public:
    FitType fitType = FitType::Uniform;
    int rows = 0;
    int columns = 0;
    Expo::Platform::UI::Vector2 cellSize{0.f, 0.f};
    Expo::Platform::UI::Vector2 spacing{0.f, 0.f};
    bool fitX = false;
    bool fitY = false;

    // Computes rows, columns and the cell size, then places the active children.
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
};

}  // namespace Zelvo::Project::Scripts::Core

/*
 * Works out a grid's shape, then its cell size, then the place of each child, all in the one
 * vertical pass. The shape follows from the child count and fitType; the cell size is derived from
 * the container only on the axes where fitX or fitY is set and otherwise stays as configured.
 * Children fill a row from left to right before the next row starts.
 */
#include "app/FlexibleGridLayout.h"

#include <cmath>
#include <vector>

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

namespace {

// Rounds up so that a partly filled row or column still counts: 7 by 3 gives 3. The divisor must
// not be 0.
int CeilDiv(std::size_t count, int by) {
    return static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(by)));
}

}  // namespace

void FlexibleGridLayout::CalculateLayoutInputVertical() {
    // Every child counts for the grid's shape, shown or not.
    const std::size_t childCount = gameObject().childCount();

    if (fitType == FitType::Uniform || fitType == FitType::Width || fitType == FitType::Height) {
        fitX = true;
        fitY = true;
        // Side of the smallest square that holds every child: 5 children give 3.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(childCount))));
        rows = side;
        columns = side;
    }
    // A grid without a column (or row) has nowhere to put anything: leave it as it is
    // rather than divide by zero.
    if (fitType == FitType::Uniform || fitType == FitType::Width || fitType == FitType::FixedColumns) {
        if (columns <= 0) {
            return;
        }
        // Uniform runs this step and the next, which trims the square: 5 children start at 3 by 3,
        // get 2 rows here, and those 2 rows then give 3 columns.
        rows = CeilDiv(childCount, columns);
    }
    if (fitType == FitType::Uniform || fitType == FitType::Height || fitType == FitType::FixedRows) {
        if (rows <= 0) {
            return;
        }
        columns = CeilDiv(childCount, rows);
    }
    // A fixed mode without children arrives here with a computed count of 0; the divisions and the
    // modulo below need both counts above 0.
    if (rows <= 0 || columns <= 0) {
        return;
    }

    const UI::Vector2 size = rectTransform().size();
    const float cols = static_cast<float>(columns);
    const float rws = static_cast<float>(rows);
    if (fitX) {
        // Gaps and padding are shared out evenly among the cells: width 320, 3 columns, spacing 10
        // and no padding give 100 each.
        cellSize.x =
            size.x / cols - (spacing.x / cols) * (cols - 1) - padding.left / cols - padding.right / cols;
    }
    if (fitY) {
        cellSize.y = size.y / rws - (spacing.y / rws) * (rws - 1) - padding.top / rws - padding.bottom / rws;
    }

    const std::vector<UI::RectTransform*> children = rectChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Index 4 in 3 columns lands in row 1, column 1.
        const int row = static_cast<int>(i) / columns;
        const int column = static_cast<int>(i) % columns;
        const float x =
            cellSize.x * static_cast<float>(column) + spacing.x * static_cast<float>(column) + padding.left;
        const float y =
            cellSize.y * static_cast<float>(row) + spacing.y * static_cast<float>(row) + padding.top;
        SetChildAlongAxis(*children[i], 0, x, cellSize.x);
        SetChildAlongAxis(*children[i], 1, y, cellSize.y);
    }
}

}  // namespace Zelvo::Project::Scripts::Core

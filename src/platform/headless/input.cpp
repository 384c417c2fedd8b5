#include "platform/input.h"

namespace Expo::Platform {

namespace {
std::vector<Touch>& Touches() {
    static std::vector<Touch> touches;
    return touches;
}
}  // namespace

int Input::touchCount() {
    return static_cast<int>(Touches().size());
}

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) {
        return Touch();
    }
    return Touches()[static_cast<std::size_t>(index)];
}

void Input::SetTouches(std::vector<Touch> touches) {
    Touches() = std::move(touches);
}

void Input::ClearTouches() {
    Touches().clear();
}

}  // namespace Expo::Platform

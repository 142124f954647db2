#include "prompter.h"

namespace kalvestra {

Prompter::~Prompter() = default;

} // namespace kalvestra

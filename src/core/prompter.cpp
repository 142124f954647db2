#include "prompter.h"

namespace kalvestra {

Prompter::~Prompter() = default;

void Prompter::setBusy(bool) { }

} // namespace kalvestra

#pragma once

#include "model/colour.h"
#include "model/design.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace shell {

// The desktop colour a system colour code stands for, or the RGB colour itself.
QColor toQColor(model::Colour c, const QPalette& desktop);

// The font at 96 dpi (15 twips per pixel), so that text keeps its size within its control.
QFont toQFont(const model::Font& f);

// Lets the Japanese fonts of the designs fall back to the installed Japanese fonts.
void installFontSubstitutes();

int toPixels(int twips);

} // namespace shell

#pragma once

#include <QString>

// The program's version as the window title shows it.
QString programVersionText();

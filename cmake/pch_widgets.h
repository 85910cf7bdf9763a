// Precompiled header for window libraries and GUI tests.
#pragma once
#include "pch_core.h"
#include <QtWidgets>

#pragma once

#include "LumivarCore/services/ui/views/Style.h"
#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/session/quality/QualityTest.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// How much of a stage's bar is filled: the share of the display's frame rate that it reached, up to all of it.
double barFraction(double fps, double frameRate);

/// Colours a stage by how near it came to the display's frame rate.
Ink stageInk(double fps, double frameRate);

/// One report of the quality test: while it runs, its progress; then its verdict and a row for each stage.
View qualityCard(const QualityTest::Report& report, bool testing);

} // namespace lumivar::sender::ui

#pragma once
// The company selection window joins the session start: with a screen, the
// start-up step that lets the signed-in user choose his company shows it
// (without a registry lookup); without one the step keeps its default.

void BindCompanySelection();

#pragma once
// Keeps an input method from composing while keys are meant as plain keys.

class QWidget;

// Turns input-method composition off for the window and every child that is not a text field,
// and asks for Latin input, so that letter keys arrive as key events rather than composed text.
// The window's text fields keep their input method for typing names.
void SetImeAlphanumeric(QWidget* window);

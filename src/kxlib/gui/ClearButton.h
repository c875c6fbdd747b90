#pragma once
// The clear button of a text field, shown while it holds text: a cross drawn here, with a
// name that screen readers say.

class QLineEdit;

namespace kx::view {

void enableClearButton(QLineEdit* field);

} // namespace kx::view

#pragma once

class QPlainTextEdit;

// Runs the pick list of the station's prepared remarks and appends the chosen text to the
// field as a new paragraph; nothing is appended when no text was chosen.
void appendPreparedRemark(QPlainTextEdit *edit);

//------------------------------------------------------------------------------
// messageLog.cpp — the three newest messages, line 0 the newest. The rules
// report what happened through pushMessage and nothing else of the drawing.
//------------------------------------------------------------------------------
#pragma once

void pushMessage(const char* text);

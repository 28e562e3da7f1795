//------------------------------------------------------------------------------
// Map editor: tracking of the mouse over the view, and the editor's mouse and
// key commands. No GL or GLUT header.
//------------------------------------------------------------------------------
#pragma once

//------------------------------------------------------------------------------
// pointer.cpp — where the mouse is: window pixels, view cell and map cell
//------------------------------------------------------------------------------

void onPassiveMotion(int x, int y);
void onMotion(int x, int y);
void trackPointer(int x, int y);
void updatePointerWorld();

//------------------------------------------------------------------------------
// editorCommands.cpp — all of them do nothing unless editMode is on
//------------------------------------------------------------------------------

void onMouse(int button, int state, int x, int y);

// Paints the pointer's map cell with the brush: the step a drag takes after
// tracking the pointer.
void paintUnderPointer();

// 'M', 'S', '[', ']' or 's' from the keyboard callback.
void runEditorKey(unsigned char key);

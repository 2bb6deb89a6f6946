// Saving and loading route files through the file dialogs.
#pragma once

// The "Save Route" command.
void SaveRouteDialog();

// The "Load Route" command.
void OpenRouteDialog();

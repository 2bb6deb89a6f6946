# Entry point, dialog, hyperlink, image object (owned by the dialog work)

#pragma once
// What the deposition screen and its exhibit options use of the live exhibit
// panel (the exhibits subsystem's "com.brevaxis.components.Exhibits"): the
// screen loads the running exhibit into it and unloads it when the exhibit
// ends; the controller's Stop, Stamp and Submit act through it.
#include "amf/AmfValue.h"

class DepoExhibitPanel {
public:
    static inline const char *const CLASS_NAME = "com.brevaxis.components.Exhibits";

    virtual ~DepoExhibitPanel() = default;
    // The running exhibit's record, as the endpoint keeps it.
    virtual void loadExhibit(const amf::Value &exhibit) = 0;
    virtual void unloadExhibit() = 0;
    // Ends the exhibit for every participant ("Exhibit": "End Exhibit").
    virtual void stopExhibit() = 0;
    // Arms the exhibit stamp for the controller to place on the page.
    virtual void stampExhibit() = 0;
    // Sends the marked-up exhibit to the file-storage service for rendering.
    virtual void submitExhibit() = 0;
};

#pragma once
// Something a menu command, toolbar button or accelerator can be routed to:
// a view, a document, a child frame, the main frame or the application.
// The dispatcher (app/commands/ZrCommandDispatcher.h) asks the targets of the
// current routing chain in order; the first that answers an id wins.
#include <QString>

namespace zr {

// What the update pass learns about one command id from the target that
// answers it. A target fills in what it knows; the rest keeps the defaults.
struct ZrCommandState {
    bool enabled = true;
    bool checked = false;
    bool checkable = false;   // true to show a check (or radio) mark
    QString text;             // non-empty: replaces the item's text
};

class ZrCommandTarget {
public:
    virtual ~ZrCommandTarget() = default;

    // Runs the command. True when this target handled it (the routing stops).
    virtual bool OnCommand(int id) { (void)id; return false; }

    // True when this target answers `id`; it may then set state.enabled,
    // checked, checkable and text. A target answers here every id it runs in
    // OnCommand: an id that no target of the chain answers is shown disabled
    // and is not run.
    virtual bool OnUpdateCommand(int id, ZrCommandState& state)
    {
        (void)id; (void)state;
        return false;
    }

    // The document (as passed to ZrBusyGuard) that this target belongs to:
    // a view, its document and its child frame return their document so that
    // no command reaches them while a long operation works on it. Targets that
    // belong to no one document (the main frame, the application) return null.
    virtual const void* CommandBusyKey() const { return nullptr; }
};

} // namespace zr

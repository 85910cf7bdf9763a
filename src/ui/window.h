// Base of every window of the workstation: caption, named widgets, handlers run through one dispatch
// that turns a failure into an error message, the create/show/hide/close handlers and modal runs.
#pragma once

#include "ui/dialogs.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

namespace ui {

class DataSource;
class Workstation;

// Thrown by a handler (or anything it calls) to stop the operation silently: the refusal's own message
// has already been shown.
struct Abort : std::exception {
    const char* what() const noexcept override { return "operation aborted"; }
};

// In a catch block: shows the failure being handled as an error message, as a handler's dispatch does (nothing for
// Abort). A refusal that kept a file beside another program's file (dbf::KeptBesideRefusal) is told by it.
void showFailureBeingHandled(Dialogs& dialogs);

class Window : public QWidget {
    Q_OBJECT
public:
    // `name` is the instance name (`wnd_z`), kept as the objectName.
    Window(Workstation& ws, const QString& name, const QString& caption = {});
    ~Window() override;

    Workstation& ws;

    // Handlers every window may override. FormCreate runs once, when the workstation creates the window;
    // FormShow and FormHide each time the window is shown or hidden; FormClose when the user closes it.
    // A window whose FormShow fails is not shown (it would stand half set up) and gets no FormHide: what
    // FormShow took before it failed (a presence file) it gives back itself.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormHide() {}
    virtual void FormClose() {}

    Dialogs& dialogs() const;

    // Runs a handler: an exception is shown as an error message (Abort silently) and the window stays
    // usable, the keyboard back where a row still in edit is typed into (see returnToEdit). Returns false when the
    // handler failed. A dispatch inside another handler's dispatch reports its own failure, since an exception may
    // not cross Qt's signal delivery. A pick of the handler refused by another window's row (pickRefused) hands the
    // keyboard to that window once the outermost handler of this window is over.
    bool dispatch(const std::function<void()>& handler);

    // A picker's handler wrote, or went to write, a picked value into `record`, a data source of another window, and
    // that was refused (a check, a value typed into the row, a lock another copy holds, a record it changed or
    // removed, the table). Once the picker's handler is over, the picker hides and that window comes in front with
    // the keyboard where the refusal points (the field a check named, the text refused, else the record's row), so no
    // key the user types after the refusal's box reaches the picker, whose own records stay as they are. Called by
    // ui::writeRecord and ui::writeBooked; nothing when no other window's handler runs.
    static void pickRefused(DataSource& record);

    // In a catch block: shows the failure being handled as dispatch would (nothing for Abort). A failure that
    // ends the program is shown so before ws.quit: once the program is asked to end, every dialog opened
    // after returns at once.
    void showCurrentFailure();

    // Connects a widget's signal to a handler of this window, through dispatch:
    //   on(Button2, &QPushButton::clicked, &Twnd_main::Button2Click);
    template <class Sender, class Signal, class W>
    void on(Sender* sender, Signal signal, void (W::*handler)())
    {
        connect(sender, signal, this, [this, handler] { dispatch([&] { (static_cast<W*>(this)->*handler)(); }); });
    }
    template <class Sender, class Signal, class F>
        requires std::is_invocable_v<F>
    void on(Sender* sender, Signal signal, F handler)
    {
        connect(sender, signal, this, [this, handler] { dispatch(handler); });
    }

    // Makes a child widget with its objectName set: Edit1 = make<QLineEdit>("Edit1");
    template <class T, class... Args>
    T* make(const QString& name, Args&&... args)
    {
        auto* widget = new T(std::forward<Args>(args)...);
        widget->setObjectName(name);
        widget->setParent(this);
        return widget;
    }

    // Esc hides the window (or ends its modal run as cancelled).
    void setCloseOnEscape(bool on) { closeOnEscape_ = on; }

    // The edit of `source` is stored before the window hides or closes ("hiding posts a pending edit"): what was
    // typed is posted, a new row nobody typed into is dropped (DataSource::settle). A value or a post refused is
    // shown once and the window stays, the row in edit, for the user to correct it or cancel it. The edits of the
    // window's other data sources are cancelled once it is hidden: a window never goes with a row in edit, and
    // never leaves a record lock behind.
    void storeEditsOnLeaving(DataSource& source);

    // Modal runs: showModal() runs the window through Dialogs::runModal; setModalResult() ends the run, or throws
    // Abort when an edit refused to be stored keeps the window open (see storeEditsOnLeaving).
    ModalResult showModal();
    void setModalResult(ModalResult result);
    ModalResult modalResult() const { return modalResult_; }
    bool inModalRun() const { return inModalRun_; }
    // Used by Dialogs implementations around a modal run.
    void beginModalRun();
    ModalResult endModalRun();

    // Runs FormCreate through dispatch; called once by the workstation.
    void create();

    // Showing runs FormShow, then places the window: each time it is shown it is centred over the window the
    // user worked in (or the screen) and kept on the screen, unless it was moved since; it first gets the size
    // its layout asks for, at most the screen's. A window maximised before it is first shown takes the whole
    // screen, also where no window manager maximises it. A window opened from a dialog (one in a modal run, or
    // one kept on top) comes up in front of that dialog and can be worked in while the dialog waits. A window
    // opened by a handler of another (a book opened by a button for the row being typed) first has what was typed
    // into that window's rows handed over (DataSource::takeTyped): a text refused there is told as that handler's
    // failure, the keyboard back on it, and the window does not open, so it never stands behind the refusal.
    void setVisible(bool visible) override;

signals:
    void modalRunEnded();
    // The user closed the window (after FormClose).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc reaches the window when the focused widget has no use for it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeOnScreen();
    void stayInFrontOfOpener();
    // False when a stored edit was refused (the refusal shown): the window must stay.
    bool storeEdits();
    void cancelEdits();
    QList<DataSource*> dataSources() const;
    // After a refusal the user corrects the row still in edit or takes it back (Esc): the keyboard goes to the cell
    // or bound widget holding the text a field refused, the text of an edit chosen however the refusal came (Tab,
    // Enter, the window's close button), so the next key replaces it; or to the field a check named (DataSource::
    // markRefusedField), wherever it stood (a Tab had taken it on to the next field); otherwise a focus left on a
    // button (or nowhere) goes to the widget of that row the user was in last, else to the grid showing the row,
    // and a focus in a widget the user types into stays.
    void returnToEdit();
    // A row of this window was refused while this window is not the active one (a picker in front writing into it,
    // or no window active for the moment after a box): the keyboard is put back on the row now, so it is there when
    // the user comes back to this window.
    void editRefusedBehind();
    // A pick of this window was refused by the row of `owner` it was written into (see pickRefused), now that the
    // pick's handler is over: the pick is over too, so this window hides (a modal run of it ends; the main window
    // stays) and `owner` comes in front with the keyboard where the refusal points.
    void handOverTo(Window& owner, DataSource* record);
    // False when what was typed into the rows of the window whose handler opens this one was refused (told there).
    bool openerTookTyped();

    std::vector<QPointer<DataSource>> storedOnLeaving_;
    QPointer<QWidget> lastInput_;      // the grid or bound widget of this window the user was in last
    QPointer<Window> refusedRowOwner_; // a window whose row refused a pick of a handler of this one still running
    QPointer<DataSource> refusedRecord_; // that row's data source
    int handlerDepth_ = 0;             // handlers of this window running, one inside another
    bool closeOnEscape_ = false;
    bool shownBefore_ = false;
    QPoint placedAt_;             // where placeOnScreen put the window last

    bool inModalRun_ = false;
    bool created_ = false;
    ModalResult modalResult_ = ModalResult::None;
};

// Shows a window anew in front of the others: hidden first when it is on view, so its FormShow takes the modes
// the caller has just set. Nothing for a null window (one this installation does not create).
void bringUp(Window* w);

} // namespace ui

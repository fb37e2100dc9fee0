#pragma once

#include <QString>

// A quit the user or the session asked for, told apart from the quits the
// application makes itself to start again (after an update, for a new
// interface language): an update whose new version has yet to start does
// not start it when the user asked to quit.
namespace QuitRequest {

// The Quit item and its key: records the request and ends the event loop.
void ask();
// From now on the quit key counts when any window of the application was
// sent it, even one that has closed since: from the moment the application
// closes for an update until its trial starts.
void listenUntilTrial();
// Takes in what the display sent before now, a quit key among it, however
// late the event loop would have got to it. Safe once the event loop has
// ended: a key counts while a window of the application takes it, and after
// listenUntilTrial() when it was sent one.
void hearPending();
// What asked to quit, for the log ("signal 15", "the Quit item"); empty
// when nothing did. Hears what is pending first; safe to ask once the event
// loop has ended.
QString reason();

} // namespace QuitRequest

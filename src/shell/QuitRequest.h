#pragma once

#include <QString>

// A quit the user or the session asked for, told apart from the quits the
// application makes itself to start again (after an update, for a new
// interface language): an update whose new version has yet to start does
// not start it when the user asked to quit.
namespace QuitRequest {

// The Quit item and its key: records the request and ends the event loop.
void ask();
// Takes in what the display sent before now, a quit key among it, however
// late the event loop would have got to it. Safe once the event loop has
// ended: a key counts only while a window of the application takes it.
void hearPending();
// What asked to quit, for the log ("signal 15", "the Quit item"); empty
// when nothing did. Hears what is pending first; safe to ask once the event
// loop has ended.
QString reason();

} // namespace QuitRequest

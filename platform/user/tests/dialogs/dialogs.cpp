// The test dialogs live in dialogs.rc; this is the library's one export.
extern "C" int DialogsLibraryVersion() { return 1; }

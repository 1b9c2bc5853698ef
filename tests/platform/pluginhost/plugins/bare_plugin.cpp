// A plug-in that registers nothing: copies of it can be loaded side by side,
// where a second copy of the widget would register its class again.

#include "plugincommon/plugincommon.h"

extern "C" REALPLUGIN_EXPORT void REALPluginMain(REALresolverProc) {}

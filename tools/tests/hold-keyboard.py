#!/usr/bin/env python3
# Holds the X keyboard until it is ended: while it holds it, every key typed
# on the display comes to it, whichever window has the focus. Says
# "holding the keyboard" on standard output once it does; exits with 1 when
# it cannot take the keyboard.
import ctypes
import signal
import sys

GRAB_SUCCESS = 0
GRAB_MODE_ASYNC = 1
CURRENT_TIME = 0

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                              ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("hold-keyboard: no display")
# Keys go to the root window of this client, which never reads them.
status = x11.XGrabKeyboard(display, x11.XDefaultRootWindow(display), False, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC,
                           CURRENT_TIME)
x11.XSync(display, False)
if status != GRAB_SUCCESS:
    sys.exit(f"hold-keyboard: the keyboard could not be taken (grab status {status})")
print("holding the keyboard", flush=True)
signal.pause()

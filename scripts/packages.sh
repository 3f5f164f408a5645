# Debian packages, by what needs them. Sourced by the run and test scripts.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libpng-dev libgif-dev libsdl2-dev libwayland-dev wayland-protocols libx11-dev libxext-dev libxrender-dev libgtest-dev libgmock-dev libbenchmark-dev dpkg-dev file libsystemd-dev libxss-dev plasma-wayland-protocols)
TEST_PACKAGES=(clang libclang-rt-14-dev g++-mingw-w64-x86-64 wine wine64 xvfb xdotool x11-utils xscreensaver xsecurelock lintian xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils libxrandr-dev libxfixes-dev mate-screensaver desktop-file-utils dbus-daemon libglib2.0-bin emscripten chromium firefox-esr python3 openbox metacity fluxbox icewm i3 xfwm4 picom xcompmgr)
# The Wayland desktops of the end-to-end tests and the measurements, and
# light-locker (marevo-idle steps aside for it), without their
# recommendations: with them mutter and kwin bring ~790 packages instead of
# ~220.
WAYLAND_TEST_PACKAGES=(sway grim swayidle xwayland mutter kwin-wayland libglib2.0-dev light-locker)
RUN_PACKAGES=(x11-utils)
# scripts/web.sh: the web page's build (served by python3).
WEB_BUILD_PACKAGES=(cmake ninja-build emscripten python3)

# The browser's page is built and tested by the desktop's release suite; its build needs
# Emscripten (tools/web-build.sh).
packages web "g++ cmake make emscripten nodejs"

# The browser build (emcmake cmake): the layers above need nothing from outside; the page
# itself is added here.

// The game reads its BMP textures itself and the page's sound module
// (sound.js) decodes the sounds: no file of the data package goes to the
// browser's decoders as it loads (cmake/web-pack-data.sh uses no preload
// plugins), and none would if the package were made with them.
Module['noImageDecoding'] = true;
Module['noAudioDecoding'] = true;

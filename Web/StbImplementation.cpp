// The browser build's copy of the stb implementations the renderer calls (font rasterising,
// picture reading and writing) and the sound clips' Ogg Vorbis decoder, compiled from
// Debian's headers.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
#include <stb_vorbis.h>

#pragma once

#include <string>

// Names the file that asks for textures while one lives: the texture cache
// reports a texture that does not load with the file that names it, so a
// modder finds the line to mend. A description or screen file holds one
// while it is read; askers nest, and the innermost names the file.
class TextureAsker {
public:
    explicit TextureAsker(const std::string& file);
    ~TextureAsker();
    TextureAsker(const TextureAsker&) = delete;
    TextureAsker& operator=(const TextureAsker&) = delete;

    // The file of the innermost living asker; empty while none lives.
    static const std::string& CurrentFile();

private:
    std::string m_file;
    const TextureAsker* m_outer;
};

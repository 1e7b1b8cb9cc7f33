#pragma once

#include <d3d9.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// An offscreen colour target with its own depth buffer, put in the place of
// the device's while the frame lives, and a frame drawn into it and read
// back pixel by pixel (0x00RRGGBB). The device's own target and depth
// buffer come back when the frame goes.
class OffscreenFrame {
public:
    OffscreenFrame(IDirect3DDevice9* device, int width, int height)
        : m_device(device), m_width(width), m_height(height)
    {
        device->GetRenderTarget(0, &m_oldTarget);
        device->GetDepthStencilSurface(&m_oldDepth);
        EXPECT_EQ(device->CreateRenderTarget(width, height, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                             &m_target, nullptr),
                  D3D_OK);
        EXPECT_EQ(device->CreateDepthStencilSurface(width, height, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                    &m_depth, nullptr),
                  D3D_OK);
        EXPECT_EQ(device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                      &m_readBack, nullptr),
                  D3D_OK);
        device->SetRenderTarget(0, m_target);
        device->SetDepthStencilSurface(m_depth);
    }
    ~OffscreenFrame()
    {
        m_device->SetRenderTarget(0, m_oldTarget);
        m_device->SetDepthStencilSurface(m_oldDepth);
        for (IDirect3DSurface9* surface : {m_oldTarget, m_oldDepth, m_target, m_depth, m_readBack}) {
            if (surface) surface->Release();
        }
    }
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    // Clears to the colour, draws inside one scene and reads the pixels.
    void Draw(D3DCOLOR clearColour, const std::function<void()>& draw)
    {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColour, 1.0f, 0);
        m_device->BeginScene();
        draw();
        m_device->EndScene();
        ReadPixels();
    }

    // The pixel at (x, y) of the last frame drawn, or 0 outside it.
    DWORD At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_pixels.empty()) return 0;
        return m_pixels[y * m_width + x] & 0x00FFFFFF;
    }

private:
    void ReadPixels()
    {
        m_pixels.assign(m_width * m_height, 0);
        ASSERT_EQ(m_device->GetRenderTargetData(m_target, m_readBack), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(m_readBack->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < m_height; ++y) {
            const DWORD* row =
                reinterpret_cast<const DWORD*>(static_cast<const char*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < m_width; ++x) m_pixels[y * m_width + x] = row[x];
        }
        m_readBack->UnlockRect();
    }

    IDirect3DDevice9* m_device;
    int m_width;
    int m_height;
    IDirect3DSurface9* m_oldTarget = nullptr;
    IDirect3DSurface9* m_oldDepth = nullptr;
    IDirect3DSurface9* m_target = nullptr;
    IDirect3DSurface9* m_depth = nullptr;
    IDirect3DSurface9* m_readBack = nullptr;
    std::vector<DWORD> m_pixels;
};

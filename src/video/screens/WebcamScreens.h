#pragma once
// Registers the webcam screens (Webcams, TranscriptWebcams) and the camera
// and microphone controls of both meeting kinds under their class names.
// Safe to call more than once.
namespace video {
void registerWebcamScreens();
}

// A consumer of the package's declarations, type-checked (tsc --noEmit
// --strict) in the fresh project that installed the packed package. Lines
// marked @ts-expect-error must stay errors: the declarations reject them.
import { createDetector, ERRORS, loadOstrel, OstrelError, readBoardLayout, readCameraFile } from 'ostrel';
import type { BoardLayout, Camera, CameraFile, Frame, Marker, Pattern, Pose } from 'ostrel';

export async function use(pixels: Uint8Array): Promise<number> {
  const detector = await createDetector({ maxMarkers: 4 });
  const frame: Frame = { data: pixels, width: 64, height: 48, stride: 192, format: 'rgb' };
  const pattern: Pattern | null = detector.findPattern(frame);
  const camera: Camera = { fx: 800, cx: 320, cy: 240, distortion: [0, 0, 0, 0, 0] };
  const markers: Marker[] = detector.detect(frame, { camera, side: 0.1, minScore: 0.5, workBudget: 10n });
  const pose: Pose | null | undefined = markers[0]?.pose;
  const id: number | undefined = markers[0]?.id;
  const board: BoardLayout = readBoardLayout('{"markers": []}');
  const calibrated: CameraFile = readCameraFile({ fx: 1, fy: 1, cx: 0, cy: 0 });
  const boardPose: Pose | null = detector.estimateBoardPose(markers, board, calibrated);
  detector.estimateBoardPose(markers, board.markers, camera);
  // @ts-expect-error: a board marker needs its side
  detector.estimateBoardPose(markers, [{ id: 1, x: 0, y: 0 }], camera);
  // @ts-expect-error: not a pixel format
  detector.findPattern({ data: pixels, width: 64, height: 48, format: 'yuv' });
  // @ts-expect-error: a camera needs its principal point
  detector.estimatePose(markers[0], { fx: 800 }, 0.1);
  // @ts-expect-error: a pose needs the printed side as well as the camera
  detector.detect(frame, { camera });
  // @ts-expect-error: and the camera as well as the side
  detector.detect(frame, { side: 0.1 });
  const module = await loadOstrel();
  const pointer: number = module._malloc(16);
  module._free(pointer);
  detector.dispose();
  try {
    return (pattern?.outer[0].x ?? 0) + (pose?.translation[2] ?? 0) + (id ?? 0) +
      (boardPose?.reprojectionError ?? 0);
  } catch (error) {
    return error instanceof OstrelError && error.code === ERRORS.ARGUMENT ? error.code : -1;
  }
}

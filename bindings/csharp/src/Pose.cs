using System;

namespace Ostrel
{
    /// <summary>A pinhole camera: focal lengths and principal point in pixels,
    /// distortion k1, k2, p1, p2, k3 (zeros for none).</summary>
    public sealed class Camera
    {
        public double Fx, Fy, Cx, Cy;
        public readonly double[] Distortion = new double[5];

        public Camera(double fx, double fy, double cx, double cy, params double[] distortion)
        {
            Fx = fx;
            Fy = fy;
            Cx = cx;
            Cy = cy;
            if (distortion.Length > 5)
                throw new ArgumentException("at most five distortion terms (k1, k2, p1, p2, k3)", "distortion");
            Array.Copy(distortion, Distortion, distortion.Length);
        }

        internal double[] Record()
        {
            double[] record = new double[NativeMethods.CameraRecordDoubles];
            record[0] = Fx;
            record[1] = Fy;
            record[2] = Cx;
            record[3] = Cy;
            Array.Copy(Distortion, 0, record, 4, 5);
            return record;
        }
    }

    /// <summary>A marker's pose: Rotation (row-major 3 x 3) and Translation map
    /// marker coordinates to camera coordinates (x right, y down, z forward;
    /// outer corner i at (-s/2, -s/2), (-s/2, +s/2), (+s/2, +s/2), (+s/2, -s/2)
    /// for i = 0..3, s the side given, in its unit).</summary>
    public sealed class Pose
    {
        public readonly double[] Rotation = new double[9];
        public readonly double[] Translation = new double[3];
        /// <summary>Root mean square over the eight corners, in pixels.</summary>
        public readonly double ReprojectionError;

        private Pose(double[] record)
        {
            Array.Copy(record, 0, Rotation, 0, 9);
            Array.Copy(record, 9, Translation, 0, 3);
            ReprojectionError = record[12];
        }

        /// <summary>The pose of marker seen by camera, side the printed ring's
        /// outer side; null when no pose fits the corners.</summary>
        public static Pose Estimate(Marker marker, Camera camera, double side)
        {
            if (marker == null) throw new ArgumentNullException("marker");
            if (camera == null) throw new ArgumentNullException("camera");
            double[] record = new double[NativeMethods.PoseRecordDoubles];
            MarkerRecord corners = marker.Record();
            int found = NativeMethods.ostrel_estimate_pose(ref corners, camera.Record(), side, record);
            return NativeMethods.Check(found, "ostrel_estimate_pose") == 1 ? new Pose(record) : null;
        }
    }
}

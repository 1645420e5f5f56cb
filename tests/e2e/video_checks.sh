# shellcheck shell=bash
# Sourced by the end-to-end tests that compare videos.
#   video_signature FILE   # what must agree between two captures of the same span: every
#                          # decoded frame with its timestamp and duration, the packets'
#                          # timestamps and durations, stream lengths and the sound's packets
#   same_video A B         # true when both have the same signature
video_signature() {
  ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#'
  ffprobe -v error -select_streams v -show_entries packet=pts,duration -of csv=p=0 "$1" | sort -t, -k1n | md5sum
  ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames,start_time,duration \
    -of csv=p=0 "$1"
  if [ -n "$(ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$1")" ]; then
    ffmpeg -v error -i "$1" -map 0:a -c copy -f md5 -
  else
    echo "no sound"
  fi
}
same_video() {
  local a b
  a=$(video_signature "$1") && b=$(video_signature "$2") && [ -n "$a" ] && [ "$a" = "$b" ] && return 0
  diff <(echo "$a") <(echo "$b") | head -5 | sed 's/^/  /' >&2
  return 1
}

{
 "models": [
  {
   "name": "Cube",
   "vattrs": [
    {
     "name": "position",
     "type": 0,
     "usage": 0,
     "data": [
      [
       0,
       0,
       0
      ],
      [
       1,
       0,
       0
      ],
      [
       0,
       1,
       0
      ],
      [
       1,
       1,
       0
      ],
      [
       0,
       0,
       1
      ],
      [
       1,
       0,
       1
      ],
      [
       0,
       1,
       1
      ],
      [
       1,
       1,
       1
      ]
     ]
    },
    {
     "name": "uv0",
     "type": 1,
     "usage": 2,
     "data": [
      [
       0,
       0
      ],
      [
       1,
       0
      ],
      [
       0,
       1
      ],
      [
       1,
       1
      ],
      [
       0,
       0
      ],
      [
       1,
       0
      ],
      [
       0,
       1
      ],
      [
       1,
       1
      ]
     ]
    },
    {
     "name": "uv1",
     "type": 1,
     "usage": 2,
     "data": [
      [
       0,
       0
      ],
      [
       1,
       0
      ],
      [
       0,
       0
      ],
      [
       1,
       0
      ],
      [
       0,
       1
      ],
      [
       1,
       1
      ],
      [
       0,
       1
      ],
      [
       1,
       1
      ]
     ]
    }
   ],
   "strips": [
    {
     "shader": {
      "layers": [
       {
        "bitmap": "PHOTO",
        "channel": "uv0",
        "blend": 1,
        "wrap_u": 1,
        "wrap_v": 1,
        "min_filter": 1,
        "mag_filter": 1
       },
       {
        "bitmap": "BADGE",
        "channel": "uv1",
        "blend": 2,
        "colour": [
         1,
         1,
         1,
         0.5
        ]
       }
      ],
      "lightingFlags": 1,
      "ambient": [
       1,
       1,
       1
      ],
      "diffuse": [
       0.8,
       0.8,
       0.8
      ],
      "emissive": [
       0,
       0,
       0
      ],
      "baseblend": [
       "ONE",
       "ZERO"
      ]
     },
     "tri3IA": [
      0,
      1,
      5,
      0,
      5,
      4,
      1,
      3,
      7,
      1,
      7,
      5,
      3,
      2,
      6,
      3,
      6,
      7,
      2,
      0,
      4,
      2,
      4,
      6
     ]
    },
    {
     "shader": {
      "layers": [
       {
        "bitmap": "PHOTO",
        "channel": "uv0",
        "blend": 1,
        "mip": true,
        "min_filter": 1
       }
      ],
      "lightingFlags": 3,
      "diffuse": [
       1,
       1,
       1
      ],
      "specular": [
       1,
       1,
       1
      ],
      "specularPower": 16
     },
     "triStripIA": [
      0,
      2,
      1,
      3
     ],
     "tri3IA": [
      4,
      5,
      7,
      4,
      7,
      6
     ]
    }
   ],
   "stripgroups": [
    2,
    0,
    0
   ],
   "rig": {
    "tree": [
     [
      0,
      0,
      0
     ],
     [
      1,
      0,
      1
     ],
     [
      2,
      1,
      2
     ]
    ],
    "bindpose": [
     [
      1,
      0,
      0,
      0,
      0,
      1,
      0,
      0,
      0,
      0,
      1,
      0,
      0,
      0,
      0,
      1
     ],
     [
      1,
      0,
      0,
      0,
      0,
      1,
      0,
      0,
      0,
      0,
      1,
      0,
      0,
      -0.5,
      0,
      1
     ],
     [
      1,
      0,
      0,
      0,
      0,
      1,
      0,
      0,
      0,
      0,
      1,
      0,
      0,
      -1,
      0,
      1
     ]
    ],
    "clips": [
     {
      "name": "bend",
      "rate": 30,
      "framenum": 4,
      "channels": [
       {
        "identmask": 1,
        "animmask": 6,
        "transscale": 0.01,
        "basetrs": [
         0,
         0,
         0,
         0,
         0,
         0,
         100,
         100,
         100
        ],
        "frames": [
         [
          0,
          0,
          0
         ],
         [
          0,
          100,
          0
         ],
         [
          0,
          200,
          0
         ],
         [
          0,
          100,
          0
         ]
        ]
       },
       {
        "identmask": 0,
        "animmask": 0,
        "transscale": 0.01,
        "basetrs": [
         0,
         50,
         0,
         0,
         0,
         0,
         100,
         100,
         100
        ]
       }
      ]
     }
    ]
   }
  }
 ]
}
